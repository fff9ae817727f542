# SPDX-FileCopyrightText: 2026 the byteorder authors
# SPDX-License-Identifier: ISC
# cmake -D IN=TEMPLATE -D OUT=FILE [-D NAME=VALUE...] -P fill.cmake
# writes TEMPLATE to FILE with each @NAME@ replaced by VALUE, as the build
# fills the manual page; a @NAME@ that no VALUE is given for stops it.
file(READ ${IN} template)
string(REGEX MATCHALL "@[A-Z_]+@" names "${template}")
foreach(name IN LISTS names)
	string(REPLACE "@" "" name ${name})
	if(NOT DEFINED ${name})
		message(FATAL_ERROR "${IN}: nothing given for @${name}@")
	endif()
endforeach()
configure_file(${IN} ${OUT} @ONLY)
