# Project model, settings files, text table and shared small routines.
target_sources(veldrano_project PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/project_defaults.cpp
  ${CMAKE_CURRENT_LIST_DIR}/text_table.cpp
  ${CMAKE_CURRENT_LIST_DIR}/text_table_data.cpp
  ${CMAKE_CURRENT_LIST_DIR}/format_frequency.cpp
  ${CMAKE_CURRENT_LIST_DIR}/hex_to_dec.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_name_of_path.cpp
  ${CMAKE_CURRENT_LIST_DIR}/setting_conversions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/settings_writer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/settings_reader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/old_settings_reader.cpp)

veldrano_add_test(NAME veldrano_project_model_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/project_test_support.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/project_defaults_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/settings_writer_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/settings_reader_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/old_settings_reader_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/text_table_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/shared_routines_test.cpp
  LIBS veldrano_project)
