# Debian's hardening for optimised builds of the project's own code, as every Debian package gets
# it, and beyond Debian 12's defaults the stack-clash and control-flow protection that Ubuntu
# and Fedora build with. Where dpkg-buildflags is present it decides the flags, so a packager's
# DEB_BUILD_MAINT_OPTIONS still counts; elsewhere the same flags are set here. A packager's own
# flags (CMAKE_CXX_FLAGS, CMAKE_EXE_LINKER_FLAGS, which CXXFLAGS and LDFLAGS fill) win: a kind of
# protection that they set, or turn off, is left to them.
# Used by the top-level CMakeLists: adds to the interface library project_options.
include(CheckCXXCompilerFlag)
include(CheckLinkerFlag)
include(CheckPIESupported)

set(_zins_compile_flags)
set(_zins_link_flags)
find_program(DPKG_BUILDFLAGS dpkg-buildflags)
if(DPKG_BUILDFLAGS)
  # Only the hardening: the build type chooses -O and -g, and paths are left as they are.
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env
        "DEB_BUILD_MAINT_OPTIONS=hardening=+all reproducible=-all $ENV{DEB_BUILD_MAINT_OPTIONS}"
        "DEB_CXXFLAGS_MAINT_STRIP=-g -O2"
        ${DPKG_BUILDFLAGS} --get ${kind}
      OUTPUT_VARIABLE _zins_flags OUTPUT_STRIP_TRAILING_WHITESPACE
      COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(_zins_flags UNIX_COMMAND "${_zins_flags}")
    if(kind STREQUAL LDFLAGS)
      list(APPEND _zins_link_flags ${_zins_flags})
    else()
      list(APPEND _zins_compile_flags ${_zins_flags})
    endif()
  endforeach()
else()
  list(APPEND _zins_compile_flags -fstack-protector-strong -D_FORTIFY_SOURCE=2 -Wformat
    -Werror=format-security)
  check_linker_flag(CXX "LINKER:-z,relro,-z,now" ZINS_LINKER_HAS_BIND_NOW)
  if(ZINS_LINKER_HAS_BIND_NOW)
    list(APPEND _zins_link_flags "LINKER:-z,relro" "LINKER:-z,now")
  endif()
endif()

# Level 3, as Ubuntu and Fedora build, also checks copies into buffers whose size the compiler
# learns only at run time, such as an array inside an object; GCC 12 and Clang 14 have it.
if((CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12)
    OR (CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 14))
  list(TRANSFORM _zins_compile_flags REPLACE "^-D_FORTIFY_SOURCE=2$" "-D_FORTIFY_SOURCE=3")
endif()

# -fcf-protection exists only where the processor has the instructions for it. The linker marks
# the program for it only when every object is marked, and the C start-up objects of Debian 12
# and 13 are not: hardening-check then finds no control-flow protection.
foreach(flag -fstack-clash-protection -fcf-protection)
  string(MAKE_C_IDENTIFIER "ZINS_CXX_HAS${flag}" result)
  check_cxx_compiler_flag(${flag} ${result})
  if(${result})
    list(APPEND _zins_compile_flags ${flag})
  endif()
endforeach()

# Each kind of protection: its name, whether it is a compile or a link flag, a pattern that finds
# it in the given flags and one that finds the project's flags of that kind. Defining
# _FORTIFY_SOURCE twice with different levels is an error under -Werror, and for the others the
# later flag would silently undo the packager's choice.
set(_zins_given_compile "${CMAKE_CXX_FLAGS}")
set(_zins_given_link "${CMAKE_EXE_LINKER_FLAGS}")
foreach(config RELEASE RELWITHDEBINFO MINSIZEREL)
  string(APPEND _zins_given_compile " ${CMAKE_CXX_FLAGS_${config}}")
  string(APPEND _zins_given_link " ${CMAKE_EXE_LINKER_FLAGS_${config}}")
endforeach()
set(_zins_left_to_packager)
macro(_zins_leave_to_given name what given own)
  if(_zins_given_${what} MATCHES "${given}")
    list(FILTER _zins_${what}_flags EXCLUDE REGEX "${own}")
    list(APPEND _zins_left_to_packager ${name})
  endif()
endmacro()
_zins_leave_to_given(fortify compile "_FORTIFY_SOURCE" "_FORTIFY_SOURCE")
_zins_leave_to_given(stack-protector compile "-f(no-)?stack-protector" "^-fstack-protector")
_zins_leave_to_given(stack-clash compile "-f(no-)?stack-clash-protection" "^-fstack-clash-protection")
_zins_leave_to_given(cf-protection compile "-fcf-protection" "^-fcf-protection")
_zins_leave_to_given(format compile "-W(no-)?(error=)?format" "^-W(error=)?format")
_zins_leave_to_given(relro link "relro" "relro")
_zins_leave_to_given(bindnow link "-z[ ,](-Wl,)?now" "[ ,]now$")

# Position-independent executables; Qt adds its own -fPIC to the code that uses it.
check_pie_supported(LANGUAGES CXX)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

# _FORTIFY_SOURCE needs the optimiser, so Debug builds go without all of it.
set(_zins_optimised $<CONFIG:Release,RelWithDebInfo,MinSizeRel>)
target_compile_options(project_options INTERFACE "$<${_zins_optimised}:${_zins_compile_flags}>")
target_link_options(project_options INTERFACE "$<${_zins_optimised}:${_zins_link_flags}>")
if(_zins_compile_flags OR _zins_link_flags)
  message(STATUS "Hardening of optimised builds: ${_zins_compile_flags} ${_zins_link_flags}")
endif()
if(_zins_left_to_packager)
  message(STATUS "Hardening left to the given flags: ${_zins_left_to_packager}")
endif()
