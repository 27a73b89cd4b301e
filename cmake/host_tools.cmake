# A cross build runs its build tools on the build machine: they come from cmake/host_tools, built
# with the build machine's compiler and Qt in the folder host_tools of the build.
# Sets ZINS_HOST_TOOLS_DIR; each tool's target dependency is the target zins_host_tools.
include(ExternalProject)
set(ZINS_HOST_TOOLS_DIR ${PROJECT_BINARY_DIR}/host_tools)
ExternalProject_Add(zins_host_tools
  SOURCE_DIR ${PROJECT_SOURCE_DIR}/cmake/host_tools
  BINARY_DIR ${ZINS_HOST_TOOLS_DIR}
  # Nothing of the cross build's toolchain or Qt reaches it.
  CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE= -DCMAKE_PREFIX_PATH=
  INSTALL_COMMAND ""
  # Rebuilt when their sources change; ninja or make decide, so an unchanged build is quick.
  BUILD_ALWAYS ON
  BUILD_BYPRODUCTS ${ZINS_HOST_TOOLS_DIR}/embed_icon ${ZINS_HOST_TOOLS_DIR}/make_ico)
