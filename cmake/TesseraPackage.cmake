# The installed package: what a host project finds with
# find_package(Tessera CONFIG REQUIRED). See the top of the top-level
# CMakeLists.txt for which libraries belong in it.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(TESSERA_INSTALL_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/tessera)
set(TESSERA_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/Tessera)
set(TESSERA_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/tessera)

# tessera_package_library(<target> <name in the package> [HEADERS <folder>...])
# A shared library of the package: installed, exported as Tessera::<name>, and,
# with HEADERS, its folders' public headers installed under the same paths
# that the code includes them by ("platform/automation/Dispatch.h").
function(tessera_package_library target name)
  cmake_parse_arguments(P "" "" "HEADERS" ${ARGN})
  set_target_properties(${target} PROPERTIES EXPORT_NAME ${name})
  install(TARGETS ${target} EXPORT TesseraTargets
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  foreach(folder IN LISTS P_HEADERS)
    target_include_directories(${target} INTERFACE $<INSTALL_INTERFACE:${TESSERA_INSTALL_INCLUDEDIR}>)
    file(GLOB headers ${CMAKE_SOURCE_DIR}/${folder}/*.h)
    list(FILTER headers EXCLUDE REGEX "_p\\.h$")
    install(FILES ${headers} DESTINATION ${TESSERA_INSTALL_INCLUDEDIR}/${folder})
  endforeach()
endfunction()

tessera_package_library(tessera_core core HEADERS platform/core)
tessera_package_library(tessera_ado ado HEADERS platform/ado)
tessera_package_library(tessera_automation automation HEADERS platform/automation)
# The component library: a host never links it; it registers its location.
tessera_package_library(BrennicTessera BrennicTessera)

install(FILES ${TESSERA_SAMPLE_DB} DESTINATION ${TESSERA_INSTALL_DATADIR})

install(EXPORT TesseraTargets NAMESPACE Tessera:: DESTINATION ${TESSERA_INSTALL_CMAKEDIR})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/TesseraConfig.cmake.in
  ${CMAKE_BINARY_DIR}/TesseraConfig.cmake
  INSTALL_DESTINATION ${TESSERA_INSTALL_CMAKEDIR}
  PATH_VARS TESSERA_INSTALL_DATADIR)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/TesseraConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_BINARY_DIR}/TesseraConfig.cmake ${CMAKE_BINARY_DIR}/TesseraConfigVersion.cmake
  DESTINATION ${TESSERA_INSTALL_CMAKEDIR})
