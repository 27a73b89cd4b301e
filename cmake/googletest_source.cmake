# GoogleTest and GoogleMock for a cross build, from the source Debian's googletest package installs
# (or -DZINS_GOOGLETEST_SOURCE=<folder>), under the names find_package(GTest) gives.
set(ZINS_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's source, built for the target")
# Without it cmake/test_packages.cmake names the package that brings it (libgtest-dev).
if(NOT EXISTS ${ZINS_GOOGLETEST_SOURCE}/CMakeLists.txt)
  return()
endif()
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
add_subdirectory(${ZINS_GOOGLETEST_SOURCE} ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
foreach(library gtest gtest_main gmock gmock_main)
  # Its code is not the project's: a warning of a newer compiler in it stops nothing.
  set_target_properties(${library} PROPERTIES COMPILE_WARNING_AS_ERROR OFF)
  if(NOT TARGET GTest::${library})
    add_library(GTest::${library} ALIAS ${library})
  endif()
endforeach()
