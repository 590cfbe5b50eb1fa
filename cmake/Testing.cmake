# veldrano_add_test(NAME name SOURCES a.cpp b.cpp LIBS lib1 lib2 [QT])
# Builds a GoogleTest executable and registers its cases with CTest.
function(veldrano_add_test)
  if(NOT VELDRANO_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "QT" "NAME" "SOURCES;LIBS" ${ARGN})
  if(T_QT AND NOT VELDRANO_BUILD_GUI)
    return()
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  target_compile_definitions(${T_NAME} PRIVATE
    VELDRANO_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    VELDRANO_DATA_DIR="${CMAKE_SOURCE_DIR}/data"
    VELDRANO_BINARY_DIR="${CMAKE_BINARY_DIR}")
  include(GoogleTest)
  # One variable per property: gtest_discover_tests splits list values.
  set(props ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
            ENVIRONMENT_MODIFICATION "SOURCE_DATE_EPOCH=set:1700000000")
  gtest_discover_tests(${T_NAME} DISCOVERY_TIMEOUT 60 PROPERTIES ${props})
endfunction()
