# Whether the tests' packages are installed: GoogleTest, and with Qt also GoogleMock, Qt Test and
# python3 (the tests of the whole program are in Python). Where one is missing, the build goes
# without tests and says which Debian packages would bring them, unless the tests were asked for
# (ZINS_TESTS_ASKED_FOR): then configuring fails, so that no build drops its tests unnoticed.
# Used by the top-level CMakeLists with BUILD_TESTING on.
set(_zins_missing)
if(CMAKE_CROSSCOMPILING)
  # Debian has no GoogleTest built for the target: it is built from Debian's source of it.
  include(cmake/googletest_source.cmake)
else()
  find_package(GTest QUIET)
endif()
if(NOT TARGET GTest::gtest_main)
  list(APPEND _zins_missing libgtest-dev)
endif()
if(ZINS_WITH_QT)
  if(NOT TARGET GTest::gmock)
    list(APPEND _zins_missing libgmock-dev)
  endif()
  find_package(Qt6 QUIET COMPONENTS Test)
  if(NOT TARGET Qt6::Test)
    list(APPEND _zins_missing qt6-base-dev)
  endif()
  # Debian's own python3, whatever else comes first on PATH: the tests use its modules.
  find_program(SYSTEM_PYTHON3 NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
  if(NOT SYSTEM_PYTHON3)
    list(APPEND _zins_missing python3)
  endif()
endif()

if(_zins_missing)
  list(JOIN _zins_missing " " _zins_missing)
  if(ZINS_TESTS_ASKED_FOR)
    message(FATAL_ERROR "The tests need these Debian packages, which are missing: ${_zins_missing}. "
      "Install them (apt-get install ${_zins_missing}), or configure with -DBUILD_TESTING=OFF.")
  endif()
  message(WARNING "Building the program without its tests, which need these Debian packages: "
    "${_zins_missing}. To build them, install those (apt-get install ${_zins_missing}) and "
    "configure again with -DBUILD_TESTING=ON.")
  set(BUILD_TESTING OFF CACHE BOOL "Build the tests" FORCE)
endif()
