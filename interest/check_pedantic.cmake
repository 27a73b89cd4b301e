# Compiles each of SOURCES, and each of HEADERS on its own, with COMPILER as strict ISO C++20,
# syntax only, and fails on any diagnostic or on a compiler extension that pedantic mode lets
# through when marked. INCLUDE_DIRS are the folders to look for included headers in.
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
# A header is compiled as the only thing included into an empty file: compiled as the main file
# itself, its #pragma once would be a warning.
foreach(file IN LISTS SOURCES HEADERS)
  if(file IN_LIST HEADERS)
    set(command ${compiler_path} ${strict} -include ${file} -x c++ /dev/null)
  else()
    set(command ${compiler_path} ${strict} ${file})
  endif()
  execute_process(COMMAND ${command} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    message("${output}")
    list(APPEND failed ${file})
  endif()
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
message("${COMPILER}: ${source_count} sources and ${header_count} headers are strict C++20")
