# debian/changelog is the project's changelog, and its newest entry names the version.
file(STRINGS ${PROJECT_SOURCE_DIR}/debian/changelog _zins_newest LIMIT_COUNT 1)
string(REGEX MATCH "^zinsberechnung \\(([^)]+)\\)" _zins_newest "${_zins_newest}")
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "debian/changelog's newest entry is for '${CMAKE_MATCH_1}', the project's version is "
    "${PROJECT_VERSION}: add an entry for it (dch -v ${PROJECT_VERSION})")
endif()
