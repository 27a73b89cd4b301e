# Tests of the whole program, written in Python and run as modules of the source tree, so that they
# import tests.support without changing Python's search path.
function(zins_python_test name module timeout)
  add_test(NAME ${name} COMMAND ${SYSTEM_PYTHON3} -B -m ${module} ${ARGN}
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
  set_tests_properties(${name} PROPERTIES TIMEOUT ${timeout} SKIP_RETURN_CODE ${ZINS_SKIP_RETURN_CODE})
endfunction()
