# SPDX-FileCopyrightText: 2026 the byteorder authors
# SPDX-License-Identifier: ISC
# Linux on the platform BYTEORDER_PLATFORM names in platforms.txt, with
# Debian's cross compiler for its triple. Its programs run here under
# qemu-user, which finds their shared libraries in the compiler's sysroot.
include(${CMAKE_CURRENT_LIST_DIR}/platform.cmake)
set(CMAKE_SYSTEM_NAME Linux)
byteorder_toolchain(linux-gnu)
set(CMAKE_C_COMPILER ${platform_triple}-gcc)
set(CMAKE_CXX_COMPILER ${platform_triple}-g++)
set(CMAKE_CROSSCOMPILING_EMULATOR ${emulator} -L /usr/${platform_triple})
