# Compiles each of SOURCES with COMPILER as strict ISO C++20, syntax only, and fails on any
# diagnostic or on a compiler extension that pedantic mode lets through when marked.
# Run with cmake -P; prints "SKIPPED:" when the compiler is not installed.
find_program(compiler_path NAMES ${COMPILER})
if(NOT compiler_path)
  message("SKIPPED: ${COMPILER} is not installed, so interest/ was not checked with it")
  return()
endif()

set(failed "")
foreach(source IN LISTS SOURCES)
  execute_process(
    COMMAND ${compiler_path} -std=c++20 -pedantic-errors -Wall -Wextra -Werror -fsyntax-only
      -I${INCLUDE_DIR} ${source}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    message("${output}")
    list(APPEND failed ${source})
  endif()
  # __extension__ silences -pedantic-errors, and __int128 and long double differ by compiler.
  file(STRINGS ${source} extensions REGEX "__extension__|__int128|long double")
  if(extensions)
    message("${source}: not portable: ${extensions}")
    list(APPEND failed ${source})
  endif()
endforeach()

list(LENGTH SOURCES count)
if(failed)
  message(FATAL_ERROR "${COMPILER}: not strict C++20: ${failed}")
endif()
message("${COMPILER}: ${count} sources are strict C++20")
