# SPDX-FileCopyrightText: 2026 the byteorder authors
# SPDX-License-Identifier: ISC
# byteorder_platform(NAME): reads the row NAME of platforms.txt into
# platform_family, platform_triple, platform_emulator, platform_order,
# platform_digits, platform_newline, platform_release, platform_flags and
# platform_cores (lists, where the row's field is one).
function(byteorder_platform name)
	file(STRINGS ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/platforms.txt rows REGEX "^${name} ")
	if(NOT rows)
		message(FATAL_ERROR "no platform '${name}' in ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/platforms.txt")
	endif()
	string(REGEX REPLACE " +" ";" row "${rows}")
	list(POP_FRONT row _ family triple emulator order digits newline _ release flags cores)
	if(family STREQUAL "native" AND NOT triple MATCHES "^${CMAKE_HOST_SYSTEM_PROCESSOR}-")
		message(FATAL_ERROR "platform '${name}' is this machine's own, and this machine is not ${triple}")
	endif()
	foreach(field IN ITEMS family triple emulator order digits newline release flags cores)
		string(REPLACE "," ";" ${field} "${${field}}")
		set(platform_${field} "${${field}}" PARENT_SCOPE)
	endforeach()
endfunction()

# What a family's toolchain file shares: reads the row BYTEORDER_PLATFORM,
# which must be of FAMILY; looks for libraries and headers in the triple's
# own folder; and finds the emulator, as `emulator`.
macro(byteorder_toolchain family)
	list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES BYTEORDER_PLATFORM)
	byteorder_platform(${BYTEORDER_PLATFORM})
	if(NOT platform_family STREQUAL "${family}")
		message(FATAL_ERROR "${BYTEORDER_PLATFORM} is a ${platform_family} platform, not a ${family} one")
	endif()
	string(REGEX REPLACE "-.*" "" CMAKE_SYSTEM_PROCESSOR ${platform_triple})

	set(CMAKE_FIND_ROOT_PATH /usr/${platform_triple})
	set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
	set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
	set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
	set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

	find_program(emulator ${platform_emulator} NO_CACHE REQUIRED)
endmacro()
