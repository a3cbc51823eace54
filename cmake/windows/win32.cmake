# Toolchain file for 32-bit Windows.

set(CMAKE_SYSTEM_PROCESSOR i686)
include(${CMAKE_CURRENT_LIST_DIR}/mingw.cmake)

# SSE arithmetic rounds as the 64-bit builds do and can flush denormals, which the x87 cannot. Its spills need a stack
# aligned to 16 bytes, and a host's threads promise only 4.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse -mstackrealign")
set(CMAKE_CXX_FLAGS_INIT ${CMAKE_C_FLAGS_INIT})
