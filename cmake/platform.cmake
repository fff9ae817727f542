# SPDX-FileCopyrightText: 2026 the byteorder authors
# SPDX-License-Identifier: ISC
# byteorder_platform(NAME): reads the row NAME of platforms.txt into one
# variable a column, platform_COLUMN (platform_triple, platform_release, ...),
# a list where the row's field is one.
function(byteorder_platform name)
	set(table ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/platforms.txt)
	set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${table})
	file(STRINGS ${table} lines REGEX "^[^#]")
	list(POP_FRONT lines header)
	list(FILTER lines INCLUDE REGEX "^${name} ")
	if(NOT lines)
		message(FATAL_ERROR "no platform '${name}' in ${table}")
	endif()
	string(REGEX REPLACE " +" ";" columns "${header}")
	string(REGEX REPLACE " +" ";" fields "${lines}")
	list(LENGTH columns width)
	list(LENGTH fields length)
	if(NOT length EQUAL width)
		if(length LESS width)
			list(GET columns ${length} lacking)
			set(lacking "it has no ${lacking}")
		else()
			set(lacking "it has more fields than columns")
		endif()
		message(FATAL_ERROR "${table}: the row ${name} has ${length} fields, not ${width}: ${lacking}")
	endif()
	foreach(column field IN ZIP_LISTS columns fields)
		string(REPLACE "," ";" field "${field}")
		set(platform_${column} "${field}" PARENT_SCOPE)
		set(platform_${column} "${field}")
	endforeach()
	if(platform_family STREQUAL "native" AND NOT platform_triple MATCHES "^${CMAKE_HOST_SYSTEM_PROCESSOR}-")
		message(FATAL_ERROR "platform '${name}' is this machine's own, and this machine is not ${platform_triple}")
	endif()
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

	# An emulator of the project's own is in tools/, beside the toolchain files' folder.
	find_program(emulator ${platform_emulator} HINTS ${CMAKE_CURRENT_LIST_DIR}/../tools NO_CACHE REQUIRED)
endmacro()
