# Device database loader, device model and symbol look-ups.
target_sources(veldrano_project PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/device_records.cpp)
