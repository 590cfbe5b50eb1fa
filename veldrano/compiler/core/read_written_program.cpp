#include "veldrano/compiler/core/read_written_program.h"

#include <cstdint>
#include <map>
#include <optional>
#include <unordered_map>
#include <utility>

#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/core/device_family.h"

namespace veldrano::compiler {

// The last reading of the compile, with what it was read with.
class WrittenProgramCache {
 public:
  struct Key {
    CoreWidth core = CoreWidth::Bits14;
    std::vector<long> origins;
    std::vector<char> user;
    std::vector<std::string> includedMacros;
    int unknownMacroWords = 2;
    bool operator==(const Key&) const = default;
  };
  std::shared_ptr<const WrittenProgram> program;
  Key key;
  // `program` read the assembler text as it stood at this change count.
  std::uint64_t textChange = ~std::uint64_t{0};
  bool readText = false;
};

namespace {

CoreWidth CoreOf(const Compiler& c) {
  return IsQor18Device(c.model.DeviceName) ? CoreWidth::Bits16 : CoreWidth::Bits14;
}

WrittenProgramCache& CacheOf(Compiler& c) {
  if (!c.writtenPrograms) c.writtenPrograms = std::make_shared<WrittenProgramCache>();
  return *c.writtenPrograms;
}

// Whether lines are the assembler text as it stands.
bool IsCurrentText(const Compiler& c, const std::vector<std::string>& lines) {
  const LineBuffer& text = c.io.asmText;
  if (lines.size() != text.Count()) return false;
  for (std::size_t line = 0; line < lines.size(); ++line)
    if (text.Get(line) != lines[line]) return false;
  return true;
}

// The origins and user marks of the text's lines.
void MarksOf(const Compiler& c, std::size_t count, std::vector<long>& origins, std::vector<char>& user) {
  origins.resize(count);
  user.resize(count);
  for (std::size_t line = 0; line < count; ++line) {
    origins[line] = c.asmOrigins.At(line);
    user[line] = c.asmOrigins.UserText(line) ? 1 : 0;
  }
}

// The map with each answer kept: a reading asks for the same names and
// addresses line after line, and a look-up in the device's tables is dear.
RegisterMapView Remembered(RegisterMapView map) {
  struct Answers {
    std::unordered_map<std::string, std::optional<long>> addresses;
    std::unordered_map<std::string, std::optional<DataPlace>> bits;
    std::unordered_map<long, std::string> names;
    std::map<std::pair<long, int>, std::string> bitNames;
  };
  const auto kept = std::make_shared<Answers>();
  const auto ask = [](auto& answers, const auto& key, const auto& look) {
    const auto found = answers.find(key);
    if (found != answers.end()) return found->second;
    return answers.emplace(key, look()).first->second;
  };
  RegisterMapView out;
  out.processor = map.processor;
  out.path = map.path;
  if (map.addressOf)
    out.addressOf = [map, kept, ask](std::string_view name) {
      return ask(kept->addresses, std::string(name), [&] { return map.addressOf(name); });
    };
  if (map.bitOf)
    out.bitOf = [map, kept, ask](std::string_view name) {
      return ask(kept->bits, std::string(name), [&] { return map.bitOf(name); });
    };
  if (map.nameAt)
    out.nameAt = [map, kept, ask](long address) {
      return ask(kept->names, address, [&] { return map.nameAt(address); });
    };
  if (map.bitNameAt)
    out.bitNameAt = [map, kept, ask](long address, int bit) {
      return ask(kept->bitNames, std::pair{address, bit}, [&] { return map.bitNameAt(address, bit); });
    };
  return out;
}

}  // namespace

std::shared_ptr<const WrittenProgram> ReadWrittenProgram(const std::vector<std::string>& lines,
                                                         WrittenProgramInputs inputs) {
  return std::make_shared<const WrittenProgram>(lines, inputs.core, std::move(inputs.map), std::move(inputs.origins),
                                                std::move(inputs.layout));
}

std::shared_ptr<const WrittenProgram> ReadWrittenProgram(Compiler& c) {
  WrittenProgramCache& cache = CacheOf(c);
  if (cache.readText && cache.textChange == c.io.asmText.ChangeCount() && cache.key.unknownMacroWords == 2 &&
      cache.key.includedMacros == c.writtenArrayMacros) {
    std::vector<long> origins;
    std::vector<char> user;
    MarksOf(c, cache.program->Size(), origins, user);
    if (origins == cache.key.origins && user == cache.key.user) return cache.program;
  }
  return ReadWrittenProgram(c, c.io.asmText.CopyAll());
}

std::shared_ptr<const WrittenProgram> ReadWrittenProgram(Compiler& c, const std::vector<std::string>& lines,
                                                         int unknownMacroWords) {
  WrittenProgramCache& cache = CacheOf(c);
  WrittenProgramCache::Key key;
  key.core = CoreOf(c);
  key.includedMacros = c.writtenArrayMacros;
  key.unknownMacroWords = unknownMacroWords;
  // Only the program as the text holds it has origins; a text of another
  // size is not the program.
  const bool program = IsCurrentText(c, lines);
  if (program) MarksOf(c, lines.size(), key.origins, key.user);
  const std::uint64_t change = c.io.asmText.ChangeCount();
  if (cache.program && cache.key == key && cache.program->Lines() == lines) {
    cache.readText = program;
    cache.textChange = change;
    return cache.program;
  }
  // One reading at a time: the last is let go before the next is made.
  cache.program.reset();

  const DeviceRecords& d = c.model.device;
  WrittenProgramInputs inputs;
  inputs.core = key.core;
  inputs.map = Remembered(DeviceRegisterMap(c));
  inputs.origins = key.origins;
  const bool wide = key.core == CoreWidth::Bits16;
  inputs.layout.selection = SelectionWords{wide ? 1 : d.BankSelectInstructions, wide ? 0 : d.PageSelectInstructions};
  inputs.layout.includedMacros = key.includedMacros;
  inputs.layout.unknownMacroWords = unknownMacroWords;
  if (program)
    inputs.layout.userText = [user = key.user](std::size_t line) { return line < user.size() && user[line] != 0; };
  cache.program = ReadWrittenProgram(lines, std::move(inputs));
  cache.key = std::move(key);
  cache.readText = program;
  cache.textChange = change;
  return cache.program;
}

void ForgetWrittenProgram(Compiler& c) {
  if (c.writtenPrograms) *c.writtenPrograms = {};
}

MacroDefinitions MacroDefinitionsIn(Compiler& c, const std::vector<std::string>& lines) {
  if (lines.empty()) return {};
  return ReadWrittenProgram(c, lines)->Macros();
}

}  // namespace veldrano::compiler
