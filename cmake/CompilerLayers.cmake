# Fails when a source of the compiler includes a header of a higher layer.
# Run as: cmake -DCOMPILER_DIR=<veldrano/compiler> -DLAYERS=<bottom,...,top>
#   -DSTAMP=<file> -P CompilerLayers.cmake
# Each folder sees its own headers and those of the folders before it. Test
# sources (*_test.cpp, *test_support*, *_run_support.h) may include any layer.
string(REPLACE "," ";" layers "${LAYERS}")

# Includes that still run upward, to be moved down to their layer; the list
# only shrinks, and any include upward not on it fails the build.
set(known_upward
  "checks/checks_declarations.cpp -> compile/statement_table.h"
)

file(GLOB_RECURSE sources RELATIVE ${COMPILER_DIR} ${COMPILER_DIR}/*.cpp ${COMPILER_DIR}/*.h)
set(faults "")
foreach(src IN LISTS sources)
  if(src MATCHES "_test\\.cpp$" OR src MATCHES "test_support" OR src MATCHES "_run_support\\.h$")
    continue()
  endif()
  string(REGEX MATCH "^[^/]+" folder "${src}")
  list(FIND layers "${folder}" own)
  if(own LESS 0)
    continue()
  endif()
  file(STRINGS ${COMPILER_DIR}/${src} includes REGEX "^#include \"veldrano/compiler/")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^#include \"veldrano/compiler/([^\"]+)\".*" "\\1" header "${line}")
    string(REGEX MATCH "^[^/]+" target "${header}")
    list(FIND layers "${target}" other)
    if(other GREATER own)
      list(FIND known_upward "${src} -> ${header}" known)
      if(known LESS 0)
        string(APPEND faults "  ${src} includes ${header} (${target} is above ${folder})\n")
      endif()
    elseif(other LESS 0)
      string(APPEND faults "  ${src} includes ${header} (${target} is no layer of the compiler)\n")
    endif()
  endforeach()
endforeach()
if(faults)
  message(FATAL_ERROR "The compiler's layers are crossed upward:\n${faults}")
endif()
if(STAMP)
  file(TOUCH ${STAMP})
endif()
