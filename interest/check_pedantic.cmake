# Compiles each of SOURCES with COMPILER as strict ISO C++20, syntax only, and fails on any
# diagnostic, in them or in the headers they include, or on a compiler extension that pedantic mode
# lets through when marked, in SOURCES or HEADERS. INCLUDE_DIRS are the folders to look for included
# headers in. That each header compiles on its own is CMake's check (VERIFY_INTERFACE_HEADER_SETS).
# Run with cmake -P; prints "SKIPPED:" when the compiler is not installed, and fails instead under
# CI=true, where every check must run.
cmake_minimum_required(VERSION 3.25)
find_program(compiler_path NAMES ${COMPILER})
if(NOT compiler_path)
  if("$ENV{CI}" STREQUAL "true")
    message(FATAL_ERROR "${COMPILER} is not installed, and under CI=true every check must run")
  endif()
  message("SKIPPED: ${COMPILER} is not installed, so interest/ was not checked with it")
  return()
endif()

list(TRANSFORM INCLUDE_DIRS PREPEND -I OUTPUT_VARIABLE include_flags)
set(strict -std=c++20 -pedantic-errors -Wall -Wextra -Werror -fsyntax-only ${include_flags})

set(failed "")
foreach(file IN LISTS SOURCES)
  execute_process(COMMAND ${compiler_path} ${strict} ${file}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    message("${output}")
    list(APPEND failed ${file})
  endif()
endforeach()
foreach(file IN LISTS SOURCES HEADERS)
  # __extension__ silences -pedantic-errors, and __int128 and long double differ by compiler.
  file(STRINGS ${file} extensions REGEX "__extension__|__int128|long double")
  if(extensions)
    message("${file}: not portable: ${extensions}")
    list(APPEND failed ${file})
  endif()
endforeach()

list(LENGTH SOURCES source_count)
list(LENGTH HEADERS header_count)
if(failed)
  message(FATAL_ERROR "${COMPILER}: not strict C++20: ${failed}")
endif()
message("${COMPILER}: ${source_count} sources and the headers they include are strict C++20, "
  "and ${header_count} headers use no compiler extension")
