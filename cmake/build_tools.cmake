# Where the build finds the programs of tools/ that run while it builds: in its own tree, or, in a
# cross build, built apart with the build machine's compiler and Qt in the folder host_tools of the
# build (the target zins_host_tools), since the target's executables may not run here.
# Defines zins_build_tool().
if(CMAKE_CROSSCOMPILING)
  include(ExternalProject)
  set(ZINS_HOST_TOOLS_DIR ${PROJECT_BINARY_DIR}/host_tools)
  ExternalProject_Add(zins_host_tools
    SOURCE_DIR ${PROJECT_SOURCE_DIR}/tools
    BINARY_DIR ${ZINS_HOST_TOOLS_DIR}
    # Nothing of the cross build's toolchain or Qt reaches it.
    CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE= -DCMAKE_PREFIX_PATH=
    INSTALL_COMMAND ""
    # Rebuilt when their sources change; ninja or make decide, so an unchanged build is quick.
    BUILD_ALWAYS ON
    BUILD_BYPRODUCTS ${ZINS_HOST_TOOLS_DIR}/embed_icon ${ZINS_HOST_TOOLS_DIR}/make_ico)
else()
  add_subdirectory(${PROJECT_SOURCE_DIR}/tools ${PROJECT_BINARY_DIR}/tools)
endif()

# zins_build_tool(NAME VAR): sets VAR to the command that runs the tool NAME, and VAR_DEPENDS to
# what a custom command that runs it depends on.
function(zins_build_tool name var)
  if(CMAKE_CROSSCOMPILING)
    set(${var} ${ZINS_HOST_TOOLS_DIR}/${name} PARENT_SCOPE)
    set(${var}_DEPENDS zins_host_tools PARENT_SCOPE)
  else()
    set(${var} $<TARGET_FILE:${name}> PARENT_SCOPE)
    set(${var}_DEPENDS ${name} PARENT_SCOPE)
  endif()
endfunction()
