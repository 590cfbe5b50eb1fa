/*
 * Joins arguments into a command line, and runs one assembly to a result text and exit code.
 * RunAssembler makes a fresh Assembler for the run and hands it to GuardedAssembly, which turns
 * exceptions into a message box and -1; the assembler's state then helps word the outcome.
 */
#include "halvoren/run/run_shell.h"

#include <new>
#include <stdexcept>
#include <system_error>

#include "halvoren/run/assembler.h"
#include "halvoren/run/io_error_text.h"
#include "halvoren/run/run_errors.h"

namespace halvoren {

std::string BuildProcessCommandLine(const std::vector<std::string>& arguments) {
  std::string line = "halvoren";
  for (const auto& arg : arguments) {
    line += ' ';
    // An argument that already holds a double quote goes in unchanged, even with blanks.
    if (arg.find_first_of(" \t") != std::string::npos && arg.find('"') == std::string::npos)
      line += '"' + arg + '"';
    else
      line += arg;
  }
  return line;
}

std::int64_t GuardedAssembly(Assembler& assembler, const std::string& commandLine, const std::string& sourceName) {
  MessageBoxes& boxes = assembler.boxes;
  try {
    return assembler.AssembleCommandLine(commandLine, sourceName);
  } catch (const IoError& e) {
    boxes.ShowErrorBox(IoErrorText(e.code()));
  } catch (const std::system_error& e) {
    // Only generic-category codes are errno values; other categories number their errors
    // differently, so their own message is shown.
    boxes.ShowErrorBox(e.code().category() == std::generic_category() ? IoErrorText(IoCodeFromErrno(e.code().value()))
                                                                       : std::string(e.what()));
  } catch (const std::bad_alloc&) {
    boxes.ShowErrorBox(IoErrorText(203));
  } catch (const std::exception& e) {
    // Must stay behind the system_error and bad_alloc handlers, whose types derive from
    // std::exception.
    boxes.ShowErrorBox(e.what());
  } catch (...) {
    boxes.ShowErrorBox("Unknown Error");
  }
  return -1;
}

RunResult RunAssembler(const std::string& commandLine, const std::string& sourceName, MessageBoxes& boxes) {
  RunResult out;
  Assembler assembler(boxes);
  out.result = GuardedAssembly(assembler, commandLine, sourceName);
  const AssemblerState& s = assembler.state;
  if (assembler.exitNow) {  // over-long source name: ends at once, no result
    out.exitCode = 1;
    return out;
  }
  // An abort outranks the result, whose sign otherwise picks the text.
  if (s.UserAbort)
    out.resultText = "User Abort.";
  else if (out.result == 0)
    out.resultText = "Assembly Successful.";
  else if (out.result > 0)
    out.resultText = "Errors Found.";
  else
    out.resultText = "Assembler Error.";
  // Every failed run ends with 1.
  out.exitCode = (s.ExitCode != 0 || out.result != 0) ? 1 : 0;
  return out;
}

}  // namespace halvoren
