# SPDX-FileCopyrightText: 2026 the byteorder authors
# SPDX-License-Identifier: ISC
# Installs the build into a fresh PREFIX and checks that PROGRAM and MANUAL,
# both relative to it, are there.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
	OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
foreach(file IN ITEMS ${PROGRAM} ${MANUAL})
	if(NOT EXISTS ${PREFIX}/${file})
		message(FATAL_ERROR "not installed: ${file}")
	endif()
endforeach()
