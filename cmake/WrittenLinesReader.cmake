# Fails when a source of the compiler outside the written-program reader
# tokenises or parses written assembler lines itself: every pass and check
# reads them through the reader's statements.
# Run as: cmake -DCOMPILER_DIR=<veldrano/compiler> -P WrittenLinesReader.cmake
# The reader's own files (the reader and its factory, the statement and word
# readers it is built on) and test sources may.
set(readers
  "^core/written_program"
  "^core/read_written_program"
  "^core/assembled_statement\\."
  "^core/instruction_table\\."
  "^core/asm_words\\."
  "^core/line_tokenizers")
file(GLOB_RECURSE sources RELATIVE ${COMPILER_DIR} ${COMPILER_DIR}/*.cpp ${COMPILER_DIR}/*.h)
set(faults "")
foreach(src IN LISTS sources)
  if(src MATCHES "_test\\.cpp$" OR src MATCHES "test_support" OR src MATCHES "_run_support\\.h$")
    continue()
  endif()
  set(own FALSE)
  foreach(reader IN LISTS readers)
    if(src MATCHES "${reader}")
      set(own TRUE)
    endif()
  endforeach()
  if(own)
    continue()
  endif()
  file(STRINGS ${COMPILER_DIR}/${src} reads REGEX "[^A-Za-z0-9_](TokenizeAsmLine|ParseAsmStatement)\\(")
  foreach(line IN LISTS reads)
    string(STRIP "${line}" line)
    string(APPEND faults "  ${src}: ${line}\n")
  endforeach()
endforeach()
if(faults)
  message(FATAL_ERROR "Written lines read outside the reader (take them from ReadWrittenProgram):\n${faults}")
endif()
