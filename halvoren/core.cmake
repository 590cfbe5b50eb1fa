# Halvoren's core: the run, options, diagnostics, reader, statements,
# expressions, symbols and directives, as a library the tests link.
set(HALVOREN_CORE_SOURCES
  assembler.cpp
  assembler_state.cpp
  assembly_run.cpp
  command_line.cpp
  conditional_directives.cpp
  cross_reference.cpp
  debug_tables.cpp
  config_database.cpp
  config_directives.cpp
  data_directives.cpp
  diagnostics.cpp
  directive_table.cpp
  dispatcher.cpp
  expression.cpp
  instruction_backend_encode.cpp
  io_error_text.cpp
  listing_directives.cpp
  listing_file.cpp
  macro_directives.cpp
  macro_table.cpp
  message_boxes.cpp
  object_file.cpp
  operand_words.cpp
  processor_select.cpp
  relocatable_word.cpp
  run_shell.cpp
  sections.cpp
  source_files.cpp
  source_reader.cpp
  statement_split.cpp
  symbol_directives.cpp
  symbol_listing.cpp
  symbol_table.cpp
  text_substitution.cpp
  text_utils.cpp)
list(TRANSFORM HALVOREN_CORE_SOURCES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)

# The configuration-setting data file is built into the program.
file(READ ${CMAKE_CURRENT_SOURCE_DIR}/config_db/qor18_config.txt CONFIG_DB_TEXT)
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/config_db/config_db_text.cpp.in
               ${CMAKE_CURRENT_BINARY_DIR}/config_db_text.cpp @ONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${CMAKE_CURRENT_SOURCE_DIR}/config_db/qor18_config.txt)
list(APPEND HALVOREN_CORE_SOURCES ${CMAKE_CURRENT_BINARY_DIR}/config_db_text.cpp)

add_library(halvoren_core STATIC ${HALVOREN_CORE_SOURCES})
target_include_directories(halvoren_core PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(halvoren_core PUBLIC common halvoren_output halvoren_encode)

add_executable(halvoren ${CMAKE_CURRENT_SOURCE_DIR}/main.cpp)
target_link_libraries(halvoren PRIVATE halvoren_core)
set_target_properties(halvoren PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/halvoren)

set(HALVOREN_CORE_TESTS
  assembly_run_test.cpp
  run_failures_test.cpp
  command_line_test.cpp
  data_directives_test.cpp
  diagnostics_test.cpp
  directives_test.cpp
  expression_test.cpp
  macro_conditional_test.cpp
  source_reader_test.cpp
  statement_split_test.cpp
  symbol_table_test.cpp
  text_substitution_test.cpp)
list(TRANSFORM HALVOREN_CORE_TESTS PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
veldrano_add_test(NAME halvoren_core_tests SOURCES ${HALVOREN_CORE_TESTS} LIBS halvoren_core)

# Listing file, listing directives, configuration and memory limits.
veldrano_add_test(NAME halvoren_listing_config_tests
                  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/listing_file_test.cpp
                          ${CMAKE_CURRENT_SOURCE_DIR}/listing_directives_test.cpp
                          ${CMAKE_CURRENT_SOURCE_DIR}/config_directives_test.cpp
                          ${CMAKE_CURRENT_SOURCE_DIR}/config_database_test.cpp
                  LIBS halvoren_core)

# Sections, selection directives, object file, symbol listings, debug tables.
veldrano_add_test(NAME halvoren_object_output_tests
                  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/object_output_test.cpp
                  LIBS halvoren_core)

# Timing of a generated 100,000-line source (not a test).
add_executable(halvoren_bench ${CMAKE_CURRENT_SOURCE_DIR}/bench/assemble_bench.cpp)
target_link_libraries(halvoren_bench PRIVATE halvoren_core)

if(VELDRANO_BUILD_TESTS)
  add_test(NAME halvoren_cli_tests
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/tests/cli_test.sh $<TARGET_FILE:halvoren>)
  set_tests_properties(halvoren_cli_tests PROPERTIES ENVIRONMENT "SOURCE_DATE_EPOCH=1700000000")
  add_test(NAME halvoren_language_tests
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/tests/language_test.sh $<TARGET_FILE:halvoren>)
  add_test(NAME halvoren_image_tests
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/tests/image_test.sh $<TARGET_FILE:halvoren> ${CMAKE_SOURCE_DIR}/data)
  set_tests_properties(halvoren_language_tests halvoren_image_tests PROPERTIES ENVIRONMENT "SOURCE_DATE_EPOCH=1700000000")
endif()
