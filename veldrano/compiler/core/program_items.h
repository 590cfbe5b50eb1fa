#pragma once
// The generated program read as code items: each instruction or macro call
// with its words and address, the labels and where they stand and the entry
// points (the reset and interrupt origins). The written program's reader
// tells what each line places.
#include <cstddef>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "veldrano/compiler/core/program_target.h"

namespace veldrano::compiler {

struct Compiler;

// Addresses stop here: far past every program memory, and far from the
// limits of a long in any sum of an address and an offset below it.
constexpr long kAddressLimit = 1L << 40;

struct CodeItem {
  std::size_t line = 0;             // program line
  std::string mnemonic;             // upper case
  std::vector<std::string> operands;  // as written, trimmed
  int words = 1;                    // program words of the item
  int instructions = 1;             // instructions it stands for
  bool macro = false;               // a macro call
  bool labelled = false;            // a label stands between it and the item above
  bool entry = false;               // an ORG stands above it
  bool sized = true;                // false: the reader cannot size it; no address past it is known
  long address = 0;                 // in the assembler's address units
  // Where instructions start inside the item past its first, from its
  // address in address units: the words of a selection directive or of a
  // table, the instructions of a macro's expansion.
  std::vector<long> innerStarts;
};

// An instruction that starts inside an item.
struct InnerStart {
  std::size_t item = 0;
  long offset = 0;  // from the item's address, in address units
};

struct ProgramItems {
  std::vector<CodeItem> items;
  // Label name -> index of the item it stands before (items.size() at the end).
  std::unordered_map<std::string, std::size_t> labels;
  std::unordered_map<std::string, long> labelAddress;
  // Address -> item index.
  std::unordered_map<long, std::size_t> atAddress;
  // Address -> an instruction that starts inside an item there.
  std::unordered_map<long, InnerStart> insideAt;
  // The items of a size not known above each item, and above the end.
  std::vector<std::size_t> unsizedAbove;
  // Per line: a line of a macro's definition or of a CBLOCK, which places
  // nothing where it stands.
  std::vector<char> namesOnly;
};

// The instruction that starts `offset` address units from item `from`: an
// item, or a start inside one; nullopt where none starts, or where an item
// of a size not known lies between.
std::optional<InnerStart> InstructionAt(const ProgramItems& p, std::size_t from, long offset);

ProgramItems ReadProgramItems(const std::vector<std::string>& lines, const ProgramTarget& target);

// The device of the compile as the assembler reads its program: a BANKSEL
// and a PAGESEL take the words the assembler gives them on the chip.
ProgramTarget AssemblerTarget(Compiler& c);

// The name an operand starts with ("wa" of "wa+1", "" for a number).
std::string OperandName(const std::string& operand);

}  // namespace veldrano::compiler
