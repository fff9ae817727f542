# IBM Z: big-endian, 64-bit.
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(QEMU qemu-s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-cross.cmake)
