# Cross build of the Windows host with MinGW-w64 (Debian's posix-thread compilers); its tests run
# under wine.
#   cmake -S runner/win32 -B build-mingw -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(_qb_mingw x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${_qb_mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_qb_mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${_qb_mingw}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${_qb_mingw})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# ctest runs the Windows programs through the 64-bit loader.
find_program(QB_WINE NAMES wine wine64 PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${QB_WINE})
