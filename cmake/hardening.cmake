# SPDX-FileCopyrightText: 2026 the byteorder authors
# SPDX-License-Identifier: ISC
# byteorder_hardening: what the program is built with against attack. On
# ELF targets, the options the OpenSSF's compiler hardening guide for C and
# C++ recommends for GCC; on Windows, the stack protector, ASLR and DEP. Each option is used only
# where the compiler or linker takes it, so an older or other compiler still
# builds the program, with what it has.
include(CheckCXXCompilerFlag)
include(CheckLinkerFlag)

add_library(byteorder_hardening INTERFACE)

# harden(compile|link FLAG...): the FLAGs that the compiler or the linker
# takes. One check tries them all together, which is all it takes where every
# one is taken; where that fails, each is checked on its own. Either way each
# flag's answer is kept as BYTEORDER_HAVE and the flag made an identifier
# (BYTEORDER_HAVE_fstack_protector_strong, which tools/release reads).
function(harden kind)
	# A flag the target does not support may only draw a warning, which a
	# build with warnings as errors would not survive.
	set(CMAKE_REQUIRED_FLAGS -Werror)
	list(LENGTH ARGN count)
	set(together OFF)
	if(count GREATER 1)
		string(MAKE_C_IDENTIFIER "BYTEORDER_HAVE_ALL${ARGN}" together)
		check_flags(${kind} "${ARGN}" ${together})
	endif()
	foreach(flag IN LISTS ARGN)
		string(MAKE_C_IDENTIFIER "BYTEORDER_HAVE${flag}" have)
		if(${together})
			set(${have} 1 CACHE INTERNAL "${flag}, which the check of ${together} found")
		else()
			check_flags(${kind} ${flag} ${have})
		endif()
		if(${have} AND kind STREQUAL "compile")
			target_compile_options(byteorder_hardening INTERFACE ${flag})
		elseif(${have})
			target_link_options(byteorder_hardening INTERFACE ${flag})
		endif()
	endforeach()
endfunction()

function(check_flags kind flags result)
	if(kind STREQUAL "compile")
		check_cxx_compiler_flag("${flags}" ${result})
	else()
		check_linker_flag(CXX "${flags}" ${result})
	endif()
endfunction()

# WebAssembly takes none of them: its code cannot be overwritten, nor its
# return addresses reached from its memory; it has no loader to bind, and
# wasi-libc no stack protector's canary.
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang" AND NOT WIN32 AND NOT CMAKE_SYSTEM_PROCESSOR STREQUAL "wasm32")
	# Options, not definitions, so that the compiler's own level is undone
	# first; it needs the optimiser, which every configuration but Debug runs.
	target_compile_options(byteorder_hardening INTERFACE
		$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=3>)
	target_compile_definitions(byteorder_hardening INTERFACE _GLIBCXX_ASSERTIONS)
	harden(compile -fstack-protector-strong -fstack-clash-protection)
	# x86's CET and AArch64's PAC and BTI, which only their own processor has.
	if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(i[3-6]86|x86|x86_64|amd64|AMD64)$")
		harden(compile -fcf-protection=full)
	elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64|ARM64)$")
		harden(compile -mbranch-protection=standard)
	endif()
	harden(compile
		-ftrivial-auto-var-init=zero -fno-delete-null-pointer-checks -fno-strict-overflow -fno-strict-aliasing)
	harden(link
		LINKER:-z,now LINKER:-z,noexecstack LINKER:-z,nodlopen LINKER:--no-copy-dt-needed-entries)
	# Only a dynamic loader makes a RELRO part read-only, and musl's static
	# start-up has none: there the part would protect nothing, and on targets
	# with 64 KiB pages the linker pads the file to give it a page of its own.
	if(BYTEORDER_MUSL)
		harden(link LINKER:-z,norelro)
	else()
		harden(link LINKER:-z,relro)
	endif()
	# A musl build takes its PIE, static, from its row (cmake/musl.cmake).
	if(NOT BYTEORDER_STATIC AND NOT BYTEORDER_MUSL)
		include(CheckPIESupported)
		check_pie_supported()
		set_property(TARGET byteorder_hardening PROPERTY INTERFACE_POSITION_INDEPENDENT_CODE ON)
	endif()
elseif(MINGW)
	# GCC's libssp, linked statically, gives the stack protector its canary
	# from Windows' own ADVAPI32.
	harden(compile -fstack-protector-strong)
	harden(link -fstack-protector-strong)
	harden(link LINKER:--dynamicbase LINKER:--nxcompat)
	if(CMAKE_SIZEOF_VOID_P EQUAL 8)
		harden(link LINKER:--high-entropy-va)
	endif()
endif()
