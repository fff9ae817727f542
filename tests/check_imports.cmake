# SPDX-FileCopyrightText: 2026 the byteorder authors
# SPDX-License-Identifier: ISC
# Fails unless the Windows PROGRAM imports only DLLs that Windows itself
# ships, so that the .exe runs on its own, and prints through Windows' own
# printf, msvcrt's, rather than a formatter built into it. OBJDUMP reads its
# import table.
execute_process(COMMAND ${OBJDUMP} -p ${PROGRAM}
	OUTPUT_VARIABLE headers COMMAND_ERROR_IS_FATAL ANY)
string(REGEX MATCHALL "DLL Name: [^\r\n]+" imports "${headers}")
if(NOT imports)
	message(FATAL_ERROR "no import table found in ${PROGRAM}")
endif()
foreach(import IN LISTS imports)
	string(REPLACE "DLL Name: " "" dll "${import}")
	string(TOLOWER "${dll}" dll)
	if(NOT dll MATCHES "^(kernel32|msvcrt|ntdll|user32|advapi32)\\.dll$")
		message(FATAL_ERROR "${PROGRAM} needs ${dll}, which Windows does not ship")
	endif()
	message(STATUS "imports ${dll}")
endforeach()
string(REGEX MATCH "DLL Name: msvcrt\\.dll\n[^\n]*\n(\t[^\n]+\n)*" msvcrt "${headers}\n")
if(NOT msvcrt MATCHES "\t[0-9a-f]+\t +[0-9]+ +printf\n")
	message(FATAL_ERROR "${PROGRAM} does not import printf from msvcrt.dll")
endif()
