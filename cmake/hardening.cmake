# Debian's hardening for optimised builds of the project's own code: the flags that dpkg-buildflags
# gives every Debian package with all of its hardening on, and _FORTIFY_SOURCE at level 3, as the
# package builds (debian/rules). A packager's DEB_BUILD_MAINT_OPTIONS still counts. Without
# dpkg-buildflags (dpkg-dev) the build takes the compiler's defaults. Flags given to the build
# (CMAKE_CXX_FLAGS, CMAKE_EXE_LINKER_FLAGS, which CXXFLAGS and LDFLAGS fill) win: a kind of
# protection that they set, or turn off, is left to them.
# Used by the top-level CMakeLists: adds to the interface library project_options.
# Position-independent executables for the project's targets only; Qt asks for the same of the
# code that uses it.
include(CheckPIESupported)
check_pie_supported(LANGUAGES CXX)
set_property(TARGET project_options PROPERTY INTERFACE_POSITION_INDEPENDENT_CODE ON)

find_program(DPKG_BUILDFLAGS dpkg-buildflags)
if(NOT DPKG_BUILDFLAGS)
  message(STATUS "Hardening: no dpkg-buildflags (dpkg-dev), so only the compiler's defaults")
  return()
endif()

set(_zins_compile_flags)
set(_zins_link_flags)
foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
  # Only the hardening: the build type chooses -O and -g, and paths are left as they are. Level 3
  # also checks copies into buffers whose size the compiler learns only at run time.
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env
      "DEB_BUILD_MAINT_OPTIONS=hardening=+all reproducible=-all $ENV{DEB_BUILD_MAINT_OPTIONS}"
      "DEB_CXXFLAGS_MAINT_STRIP=-g -O2"
      DEB_CPPFLAGS_MAINT_STRIP=-D_FORTIFY_SOURCE=2 DEB_CPPFLAGS_MAINT_APPEND=-D_FORTIFY_SOURCE=3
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

# Each kind of protection, by a pattern that finds it both in the given flags and in these. Defining
# _FORTIFY_SOURCE twice with different levels is an error under -Werror, and for the others the
# later flag, which is the project's, would silently undo the packager's choice.
set(_zins_given "${CMAKE_CXX_FLAGS} ${CMAKE_EXE_LINKER_FLAGS}")
foreach(config RELEASE RELWITHDEBINFO MINSIZEREL)
  string(APPEND _zins_given " ${CMAKE_CXX_FLAGS_${config}} ${CMAKE_EXE_LINKER_FLAGS_${config}}")
endforeach()
set(_zins_left_to_given)
foreach(pattern "_FORTIFY_SOURCE" "-f(no-)?stack-protector" "-f(no-)?stack-clash-protection"
    "-fcf-protection" "-W(no-)?(error=)?format" "-z[ ,](-Wl,)?(no)?relro" "-z[ ,](-Wl,)?(now|lazy)")
  if(_zins_given MATCHES "${pattern}")
    list(FILTER _zins_compile_flags EXCLUDE REGEX "${pattern}")
    list(FILTER _zins_link_flags EXCLUDE REGEX "${pattern}")
    list(APPEND _zins_left_to_given "${CMAKE_MATCH_0}")
  endif()
endforeach()

# _FORTIFY_SOURCE needs the optimiser, so Debug builds go without all of it.
set(_zins_optimised $<CONFIG:Release,RelWithDebInfo,MinSizeRel>)
target_compile_options(project_options INTERFACE "$<${_zins_optimised}:${_zins_compile_flags}>")
target_link_options(project_options INTERFACE "$<${_zins_optimised}:${_zins_link_flags}>")
message(STATUS "Hardening of optimised builds: ${_zins_compile_flags} ${_zins_link_flags}")
if(_zins_left_to_given)
  message(STATUS "Hardening left to the given flags, which have: ${_zins_left_to_given}")
endif()
