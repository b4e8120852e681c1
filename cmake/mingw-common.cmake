# Shared part of the mingw-w64 cross toolchains (Debian's g++-mingw-w64-*-win32 and widl from
# mingw-w64-tools). Expects ZAV_MINGW_TRIPLE. Everything is linked statically, so the DLL and the
# test client need no runtime DLL beside them.
set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER ${ZAV_MINGW_TRIPLE}-gcc-win32)
set(CMAKE_CXX_COMPILER ${ZAV_MINGW_TRIPLE}-g++-win32)
set(CMAKE_RC_COMPILER ${ZAV_MINGW_TRIPLE}-windres)
set(ZAV_WIDL ${ZAV_MINGW_TRIPLE}-widl CACHE FILEPATH "IDL compiler for the type libraries")
# IDL files of the automation types (oaidl.idl, ocidl.idl, ...) and the standard type library
# that ours imports (stdole2.tlb), both from Debian's libwine-dev / libwine.
set(ZAV_IDL_INCLUDE_DIR /usr/include/wine/wine/windows CACHE PATH "Directory of oaidl.idl")
set(ZAV_TLB_LIBRARY_DIR /usr/lib/x86_64-linux-gnu/wine/x86_64-windows CACHE PATH "Directory of stdole2.tlb")

set(CMAKE_FIND_ROOT_PATH /usr/${ZAV_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# -O2 rather than -O3: GCC 12's 32-bit code generation at -O3 raises false -Wrestrict
# warnings inside std::string (GCC bug 105329), which warnings-as-errors would stop on.
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG" CACHE STRING "Flags of release builds")

# Boost's header-only libraries (Debian's libboost-dev) serve the cross build too: only that
# folder of the build machine, not the rest of its /usr/include, is put on the include path.
set(ZAV_CROSS_BOOST_DIR /usr/include/boost CACHE PATH "Boost's headers for the cross build")
