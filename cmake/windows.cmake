# What a build for Windows (cross-built with mingw-w64, cmake/mingw-w64-x86_64.cmake) needs in
# place of Linux's settings: executables that need no DLL beyond Windows' own, hardened as far as
# the PE format and mingw allow, small and byte for byte reproducible.
# Used by the top-level CMakeLists before Qt is found: adds to the interface library
# project_options and defines zins_windows_program().

# Linked statically, the C++ runtime, winpthreads and libgcc travel inside each executable, the
# tests' too, so wine or Windows need no DLL of the compiler's beside them.
target_link_options(project_options INTERFACE -static)

# Debian 13's Qt turns off the automatic linking of a static Qt's plugins: without it the program
# would find no platform plugin and show only an error box.
set(QT_SKIP_AUTO_PLUGIN_INCLUSION OFF)

# Each function and datum its own section, which the linker drops when nothing uses it; the
# release build is stripped, and the PE header gets no link time stamp, so two builds of one
# commit are the same bytes. Source paths leave the build folder's name out of the executable.
target_compile_options(project_options INTERFACE
  $<$<CONFIG:Release,MinSizeRel>:-ffunction-sections -fdata-sections>
  -ffile-prefix-map=${PROJECT_SOURCE_DIR}/=
  -ffile-prefix-map=${PROJECT_BINARY_DIR}/=)
target_link_options(project_options INTERFACE
  $<$<CONFIG:Release,MinSizeRel>:LINKER:--gc-sections>
  $<$<CONFIG:Release,MinSizeRel>:-s>
  LINKER:--no-insert-timestamp)

if(ZINS_HARDEN)
  # Address space layout randomisation with 64-bit entropy, data execution prevention, and the
  # stack protector, which on mingw needs its library (libssp) linked, hence the flag at link time
  # too. The checks of _FORTIFY_SOURCE come from libssp as well. PE has no RELRO or BIND_NOW (the
  # loader binds every import at start), and GCC makes no Control Flow Guard tables.
  set(_zins_windows_optimised $<CONFIG:Release,RelWithDebInfo,MinSizeRel>)
  target_compile_options(project_options INTERFACE -fstack-protector-strong
    "$<${_zins_windows_optimised}:-D_FORTIFY_SOURCE=2>")
  target_link_options(project_options INTERFACE -fstack-protector-strong
    LINKER:--dynamicbase LINKER:--high-entropy-va LINKER:--nxcompat)
endif()

# Makes the target the Windows program: a GUI executable, which opens no console window, with the
# program's icon and version as Explorer shows them, its manifest, and Qt's German texts built in, since Qt looks
# for them under the build machine's paths. Needs the build tool make_ico (cmake/build_tools.cmake).
function(zins_windows_program target)
  set_target_properties(${target} PROPERTIES WIN32_EXECUTABLE ON OUTPUT_NAME zinsberechnung)

  zins_build_tool(make_ico make_ico)
  set(ZINS_ICO ${CMAKE_CURRENT_BINARY_DIR}/zinsberechnung.ico)
  # The installer takes the same icon for its Start-menu entry.
  set_property(GLOBAL PROPERTY ZINS_WINDOWS_ICO ${ZINS_ICO})
  add_custom_target(${target}_ico DEPENDS ${ZINS_ICO})
  add_custom_command(OUTPUT ${ZINS_ICO}
    COMMAND ${make_ico} ${ZINS_ICO} ${ZINS_ICON_PNGS}
    DEPENDS ${make_ico_DEPENDS} ${ZINS_ICON_PNGS}
    COMMENT "Making the program's Windows icon"
    VERBATIM)
  set(ZINS_MANIFEST ${CMAKE_CURRENT_BINARY_DIR}/zinsberechnung.manifest)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/zinsberechnung.manifest.in ${ZINS_MANIFEST} @ONLY)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/zinsberechnung.rc.in
    ${CMAKE_CURRENT_BINARY_DIR}/zinsberechnung.rc @ONLY)
  set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/zinsberechnung.rc PROPERTIES
    OBJECT_DEPENDS "${ZINS_ICO};${ZINS_MANIFEST}")
  target_sources(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/zinsberechnung.rc)
endfunction()

# Qt's own German texts (qtbase_de.qm of the build machine's Qt, which is the same version) as the
# resource folder :/qt-translations of the target.
function(zins_builtin_qt_texts target)
  find_file(ZINS_QTBASE_DE qtbase_de.qm PATHS /usr/share/qt6/translations NO_DEFAULT_PATH
    NO_CMAKE_FIND_ROOT_PATH)
  if(NOT ZINS_QTBASE_DE)
    message(FATAL_ERROR "Qt's German texts, /usr/share/qt6/translations/qtbase_de.qm, are missing: "
      "install qt6-translations-l10n, or give -DZINS_QTBASE_DE=<qtbase_de.qm>")
  endif()
  cmake_path(GET ZINS_QTBASE_DE PARENT_PATH folder)
  qt_add_resources(${target} qt_translations PREFIX /qt-translations BASE ${folder}
    FILES ${ZINS_QTBASE_DE})
endfunction()
