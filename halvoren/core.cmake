# Halvoren's core: the run, options, diagnostics, reader, statements,
# expressions, symbols, directives and the file writers, as a library the
# tests link. Its stages still share the assembler's state, so they build as
# one library from their folders.
set(HALVOREN_CORE_SOURCES
  run/assembler.cpp
  run/assembler_state.cpp
  run/assembly_run.cpp
  run/command_line.cpp
  run/io_error_text.cpp
  run/message_boxes.cpp
  run/program_start.cpp
  run/run_clock.cpp
  run/run_shell.cpp
  source/define_table.cpp
  source/macro_table.cpp
  source/source_files.cpp
  source/source_reader.cpp
  source/statement_split.cpp
  source/text_substitution.cpp
  source/text_utils.cpp
  eval/expression.cpp
  eval/symbol_table.cpp
  directives/conditional_directives.cpp
  directives/config_directives.cpp
  directives/data_directives.cpp
  directives/directive_table.cpp
  directives/dispatcher.cpp
  directives/listing_directives.cpp
  directives/macro_directives.cpp
  directives/operand_words.cpp
  directives/processor_select.cpp
  directives/sections.cpp
  directives/symbol_directives.cpp
  encode/instruction_backend_encode.cpp
  output/cross_reference.cpp
  output/debug_tables.cpp
  output/listing_file.cpp
  output/object_file.cpp
  output/relocatable_word.cpp
  output/symbol_listing.cpp
  diag/diagnostics.cpp)
list(TRANSFORM HALVOREN_CORE_SOURCES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)

add_library(halvoren_core STATIC ${HALVOREN_CORE_SOURCES})
target_include_directories(halvoren_core PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(halvoren_core PUBLIC common halvoren_diag halvoren_device halvoren_output halvoren_encode)

add_executable(halvoren ${CMAKE_CURRENT_SOURCE_DIR}/run/main.cpp)
target_link_libraries(halvoren PRIVATE halvoren_core)
set_target_properties(halvoren PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/halvoren)

set(HALVOREN_CORE_TESTS
  run/assembly_run_test.cpp
  run/run_failures_test.cpp
  run/command_line_test.cpp
  directives/data_directives_test.cpp
  diag/diagnostics_test.cpp
  directives/directives_test.cpp
  eval/expression_test.cpp
  directives/macro_conditional_test.cpp
  source/source_reader_test.cpp
  source/statement_split_test.cpp
  eval/symbol_table_test.cpp
  source/text_substitution_test.cpp)
list(TRANSFORM HALVOREN_CORE_TESTS PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
veldrano_add_test(NAME halvoren_core_tests SOURCES ${HALVOREN_CORE_TESTS} LIBS halvoren_core)
veldrano_add_test(NAME halvoren_branch_ends_tests
                  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/encode/branch_ends_test.cpp LIBS halvoren_core)

# Listing file, listing directives, configuration and memory limits.
veldrano_add_test(NAME halvoren_listing_config_tests
                  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/output/listing_file_test.cpp
                          ${CMAKE_CURRENT_SOURCE_DIR}/directives/listing_directives_test.cpp
                          ${CMAKE_CURRENT_SOURCE_DIR}/directives/config_directives_test.cpp
                          ${CMAKE_CURRENT_SOURCE_DIR}/devices/config_database_test.cpp
                  LIBS halvoren_core)

# Sections, selection directives, object file, symbol listings, debug tables.
veldrano_add_test(NAME halvoren_object_output_tests
                  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/output/object_output_test.cpp
                  LIBS halvoren_core)

# Timing of a generated 100,000-line source (not a test).
add_executable(halvoren_bench ${CMAKE_CURRENT_SOURCE_DIR}/bench/assemble_bench.cpp)
target_link_libraries(halvoren_bench PRIVATE halvoren_core)
# Timing of the runaway forms of the help, with and without an object file (not a test).
add_executable(halvoren_runaway_bench ${CMAKE_CURRENT_SOURCE_DIR}/bench/runaway_bench.cpp)
target_link_libraries(halvoren_runaway_bench PRIVATE halvoren_core)

veldrano_add_command_test(NAME halvoren_cli_tests
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/tests/cli_test.sh $<TARGET_FILE:halvoren>)
veldrano_add_command_test(NAME halvoren_language_tests
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/tests/language_test.sh $<TARGET_FILE:halvoren>)
veldrano_add_command_test(NAME halvoren_safe_outputs_tests
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/tests/safe_outputs_test.sh $<TARGET_FILE:halvoren>)
veldrano_add_command_test(NAME halvoren_image_tests
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/tests/image_test.sh $<TARGET_FILE:halvoren> ${CMAKE_SOURCE_DIR}/data)
