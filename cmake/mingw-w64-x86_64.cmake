# Cross-building for 64-bit Windows with Debian's mingw-w64, in its posix-threads variant, which
# std::thread and Qt's threads need.
# Usage: cmake -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_PREFIX_PATH=<Windows Qt> ...
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ZINS_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ZINS_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZINS_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${ZINS_MINGW_TRIPLET}-windres)

# Libraries and headers come from the mingw-w64 tree and from the given Qt for Windows only; programs
# (moc, rcc, the build's own tools) from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${ZINS_MINGW_TRIPLET} ${CMAKE_PREFIX_PATH})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
