# SPDX-FileCopyrightText: 2026 the byteorder authors
# SPDX-License-Identifier: ISC
# WebAssembly with WASI preview 1, on the platform BYTEORDER_PLATFORM names
# in platforms.txt: Debian's clang and lld, wasi-libc and compiler-rt's
# builtins for wasm32. The program is linked against the C library alone,
# as it uses nothing of C++'s. Its programs run here under node's WASI.
include(${CMAKE_CURRENT_LIST_DIR}/platform.cmake)
set(CMAKE_SYSTEM_NAME Generic)
byteorder_toolchain(wasi)
set(CMAKE_C_COMPILER clang-14)
set(CMAKE_CXX_COMPILER clang++-14)
set(CMAKE_C_COMPILER_TARGET ${platform_triple})
set(CMAKE_CXX_COMPILER_TARGET ${platform_triple})
# wasi-libc keeps its headers and libraries at Debian's multiarch places.
set(CMAKE_C_STANDARD_INCLUDE_DIRECTORIES /usr/include/${platform_triple})
set(CMAKE_CXX_STANDARD_INCLUDE_DIRECTORIES /usr/include/${platform_triple})
set(CMAKE_EXE_LINKER_FLAGS_INIT "-L/usr/lib/${platform_triple}")
set(CMAKE_CXX_STANDARD_LIBRARIES "-nostdlib++")
set(CMAKE_CROSSCOMPILING_EMULATOR ${emulator})
# The binutils strip knows no WebAssembly; LLVM's does.
set(CMAKE_STRIP /usr/bin/llvm-strip-14 CACHE FILEPATH "")
