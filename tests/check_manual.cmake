# SPDX-FileCopyrightText: 2026 the byteorder authors
# SPDX-License-Identifier: ISC
# The manual PAGE renders with no warning from groff (GROFF) or mandoc
# (MANDOC, where given), is headed as a general commands manual, and names
# VERSION in its footer.
execute_process(COMMAND ${GROFF} -man -ww -Tutf8 -P-cbou ${PAGE}
	OUTPUT_VARIABLE page ERROR_VARIABLE warnings COMMAND_ERROR_IS_FATAL ANY)
if(warnings)
	message(FATAL_ERROR "groff: ${warnings}")
endif()
if(MANDOC)
	execute_process(COMMAND ${MANDOC} -T lint ${PAGE} OUTPUT_VARIABLE lint ERROR_VARIABLE lint)
	if(lint)
		message(FATAL_ERROR "mandoc: ${lint}")
	endif()
endif()
string(STRIP "${page}" page)
string(REGEX MATCH "^[^\n]*" header "${page}")
string(REGEX MATCH "[^\n]*$" footer "${page}")
if(NOT header MATCHES "^BYTEORDER\\(1\\) +General Commands Manual +BYTEORDER\\(1\\)$")
	message(FATAL_ERROR "the page is headed '${header}'")
endif()
if(NOT footer MATCHES "^byteorder ${VERSION} ")
	message(FATAL_ERROR "the page's footer is '${footer}'")
endif()
# A quoted output line stays whole on one line, its quotation marks
# included, neither hyphenated nor broken, at any width a terminal may have:
# as man (MAN, where given) shows it at MANWIDTH, else as groff lays it out.
foreach(width RANGE 60 120)
	if(MAN)
		execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C.UTF-8 MANWIDTH=${width} MANPAGER=cat
			${MAN} -l ${PAGE} OUTPUT_VARIABLE page COMMAND_ERROR_IS_FATAL ANY)
	else()
		execute_process(COMMAND ${GROFF} -man -Tutf8 -rLL=${width}n -P-cbou ${PAGE}
			OUTPUT_VARIABLE page COMMAND_ERROR_IS_FATAL ANY)
	endif()
	if(NOT page MATCHES "“This system is 'Big Endian'\\.”")
		message(FATAL_ERROR "at ${width} columns the page breaks the quoted line “This system is 'Big Endian'.”")
	endif()
endforeach()
