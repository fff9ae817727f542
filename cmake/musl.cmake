# SPDX-FileCopyrightText: 2026 the byteorder authors
# SPDX-License-Identifier: ISC
# byteorder_link_musl(TARGET): links TARGET statically against musl, built
# out of its source tree in BYTEORDER_MUSL_DIR, with the same C compiler and
# the flags of the row BYTEORDER_PLATFORM names (or of linux-x86-64,
# natively). The sources are Debian's (tools/install-deps musl).
set(BYTEORDER_MUSL_SOURCE_DIR /usr/src/musl
	CACHE PATH "musl's sources: Debian's source package, which tools/install-deps musl unpacks there")
if(NOT BYTEORDER_PLATFORM)
	byteorder_platform(linux-x86-64)
endif()
# Builds for the same row may share one musl, which the first of them builds:
# where the environment names a folder BYTEORDER_MUSL_BUILDS, each row's musl
# is built there, in ROW/musl. Two such builds must not run at once.
if("$ENV{BYTEORDER_MUSL_BUILDS}" STREQUAL "")
	set(musl ${CMAKE_BINARY_DIR}/musl)
else()
	set(musl $ENV{BYTEORDER_MUSL_BUILDS}/${platform_name}/musl)
endif()
set(BYTEORDER_MUSL_DIR ${musl} CACHE PATH "Where musl is built and installed for this build")
foreach(path IN ITEMS BYTEORDER_MUSL_SOURCE_DIR BYTEORDER_MUSL_DIR)
	if(${path} MATCHES " ")
		message(FATAL_ERROR "musl's make cannot work in a path with a space, and ${path} is '${${path}}': "
			"build in a folder whose path has none, or give one as -D BYTEORDER_MUSL_DIR=PATH")
	endif()
endforeach()
if(NOT EXISTS ${BYTEORDER_MUSL_SOURCE_DIR}/configure)
	message(FATAL_ERROR "no musl sources in ${BYTEORDER_MUSL_SOURCE_DIR}: run tools/install-deps musl")
endif()
if(NOT "musl" IN_LIST platform_release)
	message(FATAL_ERROR "platforms.txt makes no musl build of ${BYTEORDER_PLATFORM}")
endif()

# The row's flags less the way it links, for musl and the program alike.
set(musl_link ${platform_flags})
list(FILTER musl_link INCLUDE REGEX "^-static")
set(musl_flags ${platform_flags})
list(FILTER musl_flags EXCLUDE REGEX "^-static")
list(JOIN musl_flags " " musl_cflags)

# musl is built from the sources of what the links here take from it, on
# every row, and no more: its start-up code (crt and ldso) whole, and in src
# the files below, each with its processor's own version where musl has one
# (FOLDER/$(ARCH)/NAME.[csS], which its make expands: the logged steps reach
# it unchanged). The rest of musl, nine tenths of its build, made objects
# that no link took, and every download is the same without them. signal's
# two are for ARM's libgcc, which raises SIGFPE on a division by zero;
# thread's atomics is ARM's own alone. Code that needs one more makes the link
# fail, naming the symbol: add its file here.
set(musl_folders crt ldso)
set(musl_files
	src/env/__environ src/env/__init_tls src/env/__libc_start_main src/env/__stack_chk_fail
	src/errno/__errno_location src/errno/strerror
	src/exit/_Exit src/exit/exit
	src/internal/defsysinfo src/internal/libc src/internal/syscall_ret
	src/locale/__lctrans
	src/math/__fpclassifyl src/math/__signbitl src/math/frexp src/math/frexpl
	src/multibyte/wcrtomb src/multibyte/wctomb
	src/signal/block src/signal/raise
	src/stdio/__lockfile src/stdio/__overflow src/stdio/__stdio_close src/stdio/__stdio_exit src/stdio/__stdio_read
	src/stdio/__stdio_seek src/stdio/__stdio_write src/stdio/__stdout_write src/stdio/__toread src/stdio/__towrite
	src/stdio/__uflow src/stdio/ferror src/stdio/fflush src/stdio/fprintf src/stdio/fputs src/stdio/fwrite
	src/stdio/getchar src/stdio/ofl src/stdio/printf src/stdio/puts src/stdio/stderr src/stdio/stdin
	src/stdio/stdout src/stdio/vfprintf
	src/string/memchr src/string/memcpy src/string/memset src/string/strlen src/string/strnlen
	src/thread/__lock src/thread/__set_thread_area src/thread/atomics src/thread/default_attr
	src/unistd/lseek)
list(TRANSFORM musl_folders PREPEND ${BYTEORDER_MUSL_SOURCE_DIR}/)
list(TRANSFORM musl_files PREPEND ${BYTEORDER_MUSL_SOURCE_DIR}/)
if(CMAKE_GENERATOR MATCHES "Make")
	set(make "$(MAKE)")
else()
	set(make make)
endif()
# What musl's Makefile globs for its sources, and for each processor's own.
list(TRANSFORM musl_folders APPEND /*.c OUTPUT_VARIABLE base)
list(TRANSFORM musl_folders APPEND "/$(ARCH)/*.[csS]" OUTPUT_VARIABLE own)
list(TRANSFORM musl_files APPEND .c OUTPUT_VARIABLE files)
foreach(file IN LISTS musl_files)
	get_filename_component(folder ${file} DIRECTORY)
	get_filename_component(name ${file} NAME)
	list(APPEND own "${folder}/$(ARCH)/${name}.[csS]")
endforeach()
list(JOIN base " " base)
list(JOIN files " " files)
list(JOIN own " " own)
set(musl_sources "BASE_GLOBS=${base} ${files}" "ARCH_GLOBS=${own}")

include(ExternalProject)
set(musl ${BYTEORDER_MUSL_DIR})
ExternalProject_Add(musl
	SOURCE_DIR ${BYTEORDER_MUSL_SOURCE_DIR}
	PREFIX ${musl}
	STAMP_DIR ${musl}/stamp
	TMP_DIR ${musl}/tmp
	BINARY_DIR ${musl}/build
	INSTALL_DIR ${musl}
	CONFIGURE_COMMAND env CC=${CMAKE_C_COMPILER} CFLAGS=${musl_cflags}
		${BYTEORDER_MUSL_SOURCE_DIR}/configure --target=${platform_triple} --prefix=<INSTALL_DIR> --disable-shared
	BUILD_COMMAND ${make} ${musl_sources}
	INSTALL_COMMAND ${make} ${musl_sources} install
	BUILD_BYPRODUCTS ${musl}/lib/libc.a
	LOG_CONFIGURE ON LOG_BUILD ON LOG_INSTALL ON LOG_OUTPUT_ON_FAILURE ON)

# The file from which GCC's driver learns how to compile and link against
# this musl. musl's own such file links a static PIE as a dynamic program;
# this one starts it with musl's rcrt1.o and links it with no dynamic loader.
configure_file(${CMAKE_CURRENT_LIST_DIR}/musl.gcc.in musl.gcc @ONLY)
set(musl_options -specs=${CMAKE_BINARY_DIR}/musl.gcc ${musl_flags})

function(byteorder_link_musl target)
	add_dependencies(${target} musl)
	target_compile_options(${target} PRIVATE ${musl_options} $<$<IN_LIST:-static-pie,${musl_link}>:-fPIE>)
	target_link_options(${target} PRIVATE ${musl_options} ${musl_link})
endfunction()
