# `cmake --install`: the engine's libraries, its public headers under
# include/roroz/ (keeping their source paths), the demo and the tools under
# bin/, and the CMake package Roroz for find_package.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# Roroz::engine, the one target a program on the installed engine links:
# every library of ROROZ_ENGINE_LIBRARIES with its dependencies, and the
# include path. The headers include each other by their source paths
# ("scene/scene.h"), so include/roroz is on the path as well as include,
# where programs name them <roroz/scene/scene.h>.
add_library(roroz_package_engine INTERFACE)
set_target_properties(roroz_package_engine PROPERTIES EXPORT_NAME engine)
target_link_libraries(roroz_package_engine INTERFACE ${ROROZ_ENGINE_LIBRARIES})
target_include_directories(roroz_package_engine INTERFACE
  $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>
  $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/roroz>)
add_library(Roroz::engine ALIAS roroz_package_engine)

# The setup dialog (System::ShowSetupDialog) is separate: it brings GTK; so
# is the video capture (CaptureRoutine): it brings libav*.
set_target_properties(roroz_setup_dialog PROPERTIES EXPORT_NAME setup_dialog)
set_target_properties(roroz_capture PROPERTIES EXPORT_NAME capture)

install(TARGETS roroz_package_engine ${ROROZ_ENGINE_LIBRARIES} roroz_setup_dialog roroz_capture
  EXPORT RorozTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(EXPORT RorozTargets
  NAMESPACE Roroz::
  FILE RorozTargets.cmake
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Roroz)

configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/RorozConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/RorozConfig.cmake
  INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Roroz
  PATH_VARS CMAKE_INSTALL_INCLUDEDIR)
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/RorozConfigVersion.cmake
  VERSION 1.0.0 COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/RorozConfig.cmake ${CMAKE_CURRENT_BINARY_DIR}/RorozConfigVersion.cmake
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Roroz)

# Every header of the engine's folders except those only their own sources
# use: the readers' shared internals, the render thread's procedure, and the
# platform layer's box helper, SDL box, screen configuration and GTK window,
# and what only the web build has (the page's calls, the page run).
foreach(folder system sound vfs sync resources scene loaders anim render actions syncdemo)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/${folder}
    DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/roroz
    FILES_MATCHING PATTERN "*.h"
    PATTERN "*_internal.h" EXCLUDE
    PATTERN "render_thread.h" EXCLUDE
    PATTERN "box_process.h" EXCLUDE
    PATTERN "sdl_box.h" EXCLUDE
    PATTERN "screen_config.h" EXCLUDE
    PATTERN "setup_dialog_window.h" EXCLUDE
    PATTERN "web_page.h" EXCLUDE
    PATTERN "web" EXCLUDE)
endforeach()

# The demo and the tools.
install(TARGETS roroz roroz-setup roroz-capture tpf lwview lwinspect synctool make_demo_data write_demo_module
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
