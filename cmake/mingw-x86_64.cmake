# Cross toolchain for x86-64 Windows. Use with -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-x86_64.cmake.
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(ZAV_MINGW_TRIPLE x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
