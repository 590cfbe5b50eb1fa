/*
 * Finds array limits by measuring rather than by a table: for each element width it sets up a
 * throwaway compiler on a one-line program, lets the runtime registers take their room, and asks
 * the allocation how large an index still fits. The caller's project is left unchanged.
 */
#include "veldrano/compiler/compile/array_room.h"

#include <string>

#include "veldrano/compiler/compile/compile_project.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/core/editor_lines.h"
#include "veldrano/compiler/core/variable_allocation.h"

namespace veldrano::compiler {

std::array<int32_t, 3> LargestArrayBounds(const ProjectModel& project, const std::filesystem::path& programFolder) {
  // The order here is the order of the returned bounds.
  static constexpr struct {
    VariableType type;
    const char* word;
  } kWidths[] = {{VariableType::Byte, "BYTE"}, {VariableType::Word, "WORD"}, {VariableType::Long, "LONG"}};
  std::array<int32_t, 3> bounds{};
  for (std::size_t k = 0; k < bounds.size(); ++k) {
    // The pre-scan of a program of one array, on a copy of the project.
    ProjectModel model = project;
    // Starts from empty records, so nothing carried over in the copied project counts against the
    // room.
    model.compiler = CompilerRecords{};
    MemoryLineBuffer asmText;
    MemoryDiagnostics diagnostics;
    MemoryProgress progress;
    MemoryMessageBox messages;
    MemorySourceDocument document({"DIM t(1) AS " + std::string(kWidths[k].word)});
    SystemClock clock;
    NullProjectObserver observer;
    CompileWindows windows;
    Compiler c(model, CompilerIo{asmText, diagnostics, progress, messages, document, clock, observer, windows,
                                 programFolder});
    // The lines are read before the registers are placed, and the bound is asked for last, when
    // that room is already taken.
    c.editorLines = ReadEditorLines(document);
    PlaceRuntimeRegisters(c);
    bounds[k] = LargestFittingBound(model.device, kWidths[k].type, kArrayPlaces);
  }
  return bounds;
}

}  // namespace veldrano::compiler
