# tessera_add_test(NAME SOURCES... LIBS...)
# One GoogleTest binary per folder of tests; each case is a CTest test of its own.
# Tests run without a display: Qt's offscreen platform stands in for one.
function(tessera_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock)
  if(NOT T_SOURCES MATCHES "main\\.cpp")
    target_link_libraries(${name} PRIVATE tessera_testmain)
  endif()
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TESSERA_SOURCE_DIR=${CMAKE_SOURCE_DIR};TESSERA_BINARY_DIR=${CMAKE_BINARY_DIR}"
    DISCOVERY_TIMEOUT 60)
endfunction()
