# Every test process runs through this launcher, which gives it an empty home
# and configuration folders of its own (see the script).
set(VELDRANO_TEST_LAUNCHER ${CMAKE_SOURCE_DIR}/tests/isolated_run.sh)

# veldrano_add_test(NAME name SOURCES a.cpp b.cpp LIBS lib1 lib2 [QT])
# Builds a GoogleTest executable and registers its cases with CTest; the
# cases of a QT test carry the label "window".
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
  # The discovered cases run as "<launcher> <test program> --gtest_filter=...".
  set_target_properties(${T_NAME} PROPERTIES CROSSCOMPILING_EMULATOR ${VELDRANO_TEST_LAUNCHER})
  set(props)
  if(T_QT)
    set(props PROPERTIES LABELS window)
  endif()
  include(GoogleTest)
  gtest_discover_tests(${T_NAME} DISCOVERY_TIMEOUT 60 ${props})
endfunction()

# veldrano_add_command_test(NAME name COMMAND program args...)
# Registers a test that is not a GoogleTest program (a script, a cmake -P run).
function(veldrano_add_command_test)
  if(NOT VELDRANO_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "" "NAME" "COMMAND" ${ARGN})
  add_test(NAME ${T_NAME} COMMAND ${VELDRANO_TEST_LAUNCHER} ${T_COMMAND})
  set_property(GLOBAL APPEND PROPERTY VELDRANO_COMMAND_TESTS ${T_NAME})
endfunction()

# Fails the configuration when a test was registered with a bare add_test,
# which would run without the launcher.
function(veldrano_check_test_registration dir)
  get_property(known GLOBAL PROPERTY VELDRANO_COMMAND_TESTS)
  get_directory_property(tests DIRECTORY ${dir} TESTS)
  foreach(t IN LISTS tests)
    if(NOT t IN_LIST known)
      message(FATAL_ERROR "test ${t} in ${dir} is not registered through veldrano_add_command_test")
    endif()
  endforeach()
  get_directory_property(subdirs DIRECTORY ${dir} SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    veldrano_check_test_registration(${sub})
  endforeach()
endfunction()
