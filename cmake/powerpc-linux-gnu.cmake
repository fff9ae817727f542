# 32-bit PowerPC: big-endian, 32-bit.
set(CMAKE_SYSTEM_PROCESSOR powerpc)
set(QEMU qemu-ppc)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-cross.cmake)
