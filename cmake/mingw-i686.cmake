# Cross toolchain for 32-bit x86 Windows: the host program is a 32-bit process, and an in-process
# server must match its host. Use with -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake.
set(CMAKE_SYSTEM_PROCESSOR x86)
set(ZAV_MINGW_TRIPLE i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
