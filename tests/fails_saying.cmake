# SPDX-FileCopyrightText: 2026 the byteorder authors
# SPDX-License-Identifier: ISC
# Passes when the command that follows this script's arguments fails, with
# an exit status other than 0, and its output matches SAYS: a test whose
# command must stop with a message, where CTest's PASS_REGULAR_EXPRESSION
# alone would pass it on its message, whatever its status.
#   cmake -D SAYS=REGEX -P fails_saying.cmake -- COMMAND...
set(command "")
set(found FALSE)
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(i RANGE 0 ${last})
	if(found)
		list(APPEND command "${CMAKE_ARGV${i}}")
	elseif(CMAKE_ARGV${i} STREQUAL "--")
		set(found TRUE)
	endif()
endforeach()
if(NOT command)
	message(FATAL_ERROR "fails_saying: no command after --")
endif()
execute_process(COMMAND ${command} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(status EQUAL 0)
	message(FATAL_ERROR "the command succeeded, where it must fail saying '${SAYS}': ${out}")
endif()
if(NOT out MATCHES "${SAYS}")
	message(FATAL_ERROR "the command failed (${status}) without saying '${SAYS}': ${out}")
endif()
