# Device database loader, device model and symbol look-ups.
target_sources(veldrano_project PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/device_records.cpp
  ${CMAKE_CURRENT_LIST_DIR}/number_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/array_operand.cpp
  ${CMAKE_CURRENT_LIST_DIR}/symbol_lookup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/device_items.cpp
  ${CMAKE_CURRENT_LIST_DIR}/device_memory_tables.cpp
  ${CMAKE_CURRENT_LIST_DIR}/device_loader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/device_include.cpp
  ${CMAKE_CURRENT_LIST_DIR}/device_project_load.cpp)

veldrano_add_test(NAME device_text_routines_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/device_text_routines_test.cpp
  LIBS veldrano_project)
veldrano_add_test(NAME device_model_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/device_loader_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/symbol_lookup_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/device_tables_test.cpp
  LIBS veldrano_project)
veldrano_add_test(NAME device_data_set_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/device_data_set_test.cpp
  LIBS veldrano_project)
