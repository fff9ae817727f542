# SPDX-FileCopyrightText: 2026 the byteorder authors
# SPDX-License-Identifier: ISC
# What an install holds beside the program, and the Debian package that
# `cpack -G DEB` makes of it in a build folder.
# The Debian package's Maintainer; its Homepage is the project's.
set(CPACK_PACKAGE_CONTACT "the byteorder authors <${BYTEORDER_EMAIL}>")

# Debian's way with documentation: compressed, with no name or time inside,
# where gzip is at hand. Installs FILE, as NAME.gz or else as NAME, into DIR,
# with the install() options that follow.
find_program(GZIP gzip)
function(install_document file name dir)
	if(GZIP)
		# gzip replaces what it compresses, so it works on a copy of its own.
		set(copy ${CMAKE_CURRENT_BINARY_DIR}/compressed/${name})
		add_custom_command(OUTPUT ${copy}.gz
			COMMAND ${CMAKE_COMMAND} -E copy ${file} ${copy}
			COMMAND ${GZIP} -9nf ${copy}
			DEPENDS ${file} VERBATIM)
		add_custom_target(document.${name} ALL DEPENDS ${copy}.gz)
		install(FILES ${copy}.gz DESTINATION ${dir} ${ARGN})
	else()
		install(FILES ${file} DESTINATION ${dir} RENAME ${name} ${ARGN})
	endif()
endfunction()

# The page is dated as the build is: by SOURCE_DATE_EPOCH, the last commit's
# time, in a release.
string(TIMESTAMP BYTEORDER_DATE "%Y-%m-%d" UTC)
configure_file(${PROJECT_SOURCE_DIR}/man/byteorder.1.in byteorder.1 @ONLY)
install_document(${PROJECT_BINARY_DIR}/byteorder.1 byteorder.1 ${CMAKE_INSTALL_MANDIR}/man1)

if(UNIX)
	# The licence, in Debian's machine-readable copyright format.
	string(REPLACE "Copyright (c) " "" holders "${BYTEORDER_COPYRIGHT}")
	file(READ ${PROJECT_SOURCE_DIR}/LICENSE license)
	string(REGEX REPLACE "^.*\n\n(Permission)" "\\1" terms "${license}")
	string(STRIP "${terms}" terms)
	string(REPLACE "\n\n" "\n.\n" terms "${terms}")
	string(REPLACE "\n" "\n " terms "${terms}")
	# What the program's link holds of others' code, as the release reads it
	# from the linker map (tools/linkmap notices --refer), in the header's Comment.
	set(BYTEORDER_NOTICES "" CACHE FILEPATH "The notices of the code linked into the program, for the package's copyright file")
	set(comment "")
	if(BYTEORDER_NOTICES)
		file(READ ${BYTEORDER_NOTICES} notices)
		string(STRIP "${notices}" notices)
		string(REGEX REPLACE "\n\n+" "\n.\n" notices "${notices}")
		string(REPLACE "\n" "\n " notices "${notices}")
		set(comment "\nComment: ${notices}")
	endif()
	file(CONFIGURE OUTPUT copyright @ONLY CONTENT [[
Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: @PROJECT_NAME@@comment@

Files: *
Copyright: @holders@
License: ISC

License: ISC
 @terms@
]])
	install(FILES ${CMAKE_CURRENT_BINARY_DIR}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

	# Dated by SOURCE_DATE_EPOCH where it is set, so that a release is the
	# same whenever it is made.
	string(TIMESTAMP released "%a, %d %b %Y %H:%M:%S +0000" UTC)
	file(CONFIGURE OUTPUT changelog.Debian @ONLY CONTENT [[
@PROJECT_NAME@ (@PROJECT_VERSION@-1) unstable; urgency=medium

  * Release @PROJECT_VERSION@.

 -- @CPACK_PACKAGE_CONTACT@  @released@
]])
	install_document(${PROJECT_SOURCE_DIR}/NEWS changelog ${CMAKE_INSTALL_DOCDIR})
	# What only the Debian package holds: cmake --install leaves it out.
	install_document(${CMAKE_CURRENT_BINARY_DIR}/changelog.Debian changelog.Debian ${CMAKE_INSTALL_DOCDIR}
		COMPONENT debian EXCLUDE_FROM_ALL)
	# A package of a static program says why it is one, as doc/platforms.md
	# does.
	file(READ ${PROJECT_SOURCE_DIR}/cmake/lintian-overrides overrides)
	if(BYTEORDER_MUSL)
		string(APPEND overrides "# The program is a static PIE, which runs on older cores than this\n"
			"# architecture's libc6 is built for, as on the first Raspberry Pi. Its ELF\n"
			"# type is a shared library's, and it needs no library at all.\n"
			"byteorder: shared-library-lacks-prerequisites [usr/bin/byteorder]\n")
	endif()
	file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/lintian-overrides "${overrides}")
	install(FILES ${CMAKE_CURRENT_BINARY_DIR}/lintian-overrides
		DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME ${PROJECT_NAME}
		COMPONENT debian EXCLUDE_FROM_ALL)
endif()

set(CPACK_INSTALL_CMAKE_PROJECTS
	${PROJECT_BINARY_DIR} ${PROJECT_NAME} Unspecified /
	${PROJECT_BINARY_DIR} ${PROJECT_NAME} debian /)
set(CPACK_PACKAGE_VENDOR "the byteorder authors")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
if(CMAKE_CROSSCOMPILING AND UNIX)
	# Another architecture's package: its Depends come from dpkg-shlibdeps run
	# against that architecture's libc6 (tools/release passes them in, as
	# CPACK_DEBIAN_PACKAGE_DEPENDS); this machine has none to read.
	if(BYTEORDER_PLATFORM)
		set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${platform_debian})
	else()
		execute_process(COMMAND dpkg-architecture -t ${CMAKE_CXX_LIBRARY_ARCHITECTURE} -qDEB_HOST_ARCH
			OUTPUT_VARIABLE CPACK_DEBIAN_PACKAGE_ARCHITECTURE OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
	endif()
else()
	set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()
# Debian's description: a synopsis, then lines of under 80 columns.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "show how a 32-bit integer is laid out in memory")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "byteorder stores the 32-bit value 0x12345678 in a variable, reads its four
bytes one at a time at rising addresses, and reports what it found: whether
the machine is little-endian, big-endian or neither, the value itself, and
each byte with its address. It then waits for one character on standard
input, so that the report stays on screen in a console window.")
include(CPack)
