# Builds with one of Debian's cross compilers, <triplet>-g++, and runs what it built (the tests,
# and GoogleTest listing them) under qemu-user with the target's libraries from /usr/<triplet>:
#   cmake --toolchain cmake/cross/linux-gnu.cmake -DZINS_CROSS_TRIPLET=s390x-linux-gnu ...
# Libraries and packages are searched for in /usr/<triplet> and in the folders given as
# CMAKE_FIND_ROOT_PATH (such as a GoogleTest built for the target), never on the build machine.
if(NOT ZINS_CROSS_TRIPLET)
  message(FATAL_ERROR "Set ZINS_CROSS_TRIPLET to a Debian triplet, such as aarch64-linux-gnu")
endif()
# CMake reads this file again for each compiler check, which sees only the variables listed here.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ZINS_CROSS_TRIPLET)

string(REGEX MATCH "^[^-]+" CMAKE_SYSTEM_PROCESSOR "${ZINS_CROSS_TRIPLET}")
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_CXX_COMPILER ${ZINS_CROSS_TRIPLET}-g++)

# qemu names some processors its own way.
set(_zins_qemu_names i686=i386 powerpc64le=ppc64le)
set(_zins_qemu_name ${CMAKE_SYSTEM_PROCESSOR})
foreach(pair IN LISTS _zins_qemu_names)
  if(pair MATCHES "^${CMAKE_SYSTEM_PROCESSOR}=(.*)$")
    set(_zins_qemu_name ${CMAKE_MATCH_1})
  endif()
endforeach()
find_program(ZINS_CROSS_QEMU NAMES qemu-${_zins_qemu_name}-static qemu-${_zins_qemu_name} REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${ZINS_CROSS_QEMU} -L /usr/${ZINS_CROSS_TRIPLET})

list(APPEND CMAKE_FIND_ROOT_PATH /usr/${ZINS_CROSS_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
