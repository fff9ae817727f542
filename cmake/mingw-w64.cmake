# SPDX-FileCopyrightText: 2026 the byteorder authors
# SPDX-License-Identifier: ISC
# Windows on the platform BYTEORDER_PLATFORM names in platforms.txt, with
# Debian's MinGW-w64 for its triple (the POSIX thread model, whose C++
# library has std::mutex). Its programs run here under Wine: in the prefix
# that WINEPREFIX names, where the environment names one when the build is
# configured, or else in a prefix of the build's own.
include(${CMAKE_CURRENT_LIST_DIR}/platform.cmake)
set(CMAKE_SYSTEM_NAME Windows)
byteorder_toolchain(mingw-w64)
set(CMAKE_C_COMPILER ${platform_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${platform_triple}-g++-posix)
set(CMAKE_RC_COMPILER ${platform_triple}-windres)
set(wine_prefix $ENV{WINEPREFIX})
if(NOT wine_prefix)
	set(wine_prefix ${CMAKE_BINARY_DIR}/wine)
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR env WINEDEBUG=-all WINEPREFIX=${wine_prefix} ${emulator})
