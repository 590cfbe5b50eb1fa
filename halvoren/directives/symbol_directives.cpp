// Directive dispatch and the directives that define symbols or set the
// assembly's basic state: EQU, SET, CONSTANT, VARIABLE, CBLOCK/ENDC, ORG, END,
// PROCESSOR, RADIX, and INCLUDE.
#include "halvoren/run/assembler.h"
#include "halvoren/directives/directive_table.h"
#include "halvoren/directives/gate.h"
#include "halvoren/directives/operand_words.h"
#include "halvoren/source/text_utils.h"

namespace halvoren {

// Runs one directive of the table after checking its label and operand. A label where none is
// allowed is only reported and the directive still runs, but a missing required operand stops it.
void Assembler::DispatchDirective(const std::string& label, const std::string& opcode, int index,
                                  const std::string& operand) {
  const DirectiveDef& def = DirectiveAt(index);
  if (!def.labelAllowed && !label.empty()) diag.Report(121, label);
  if (def.operandRule == OperandRule::Required && operand.empty()) {
    diag.Report(128);
    return;
  }
  (void)opcode;
  switch (def.handler) {
    case DirectiveId::Equ: DirectiveEquSet(label, operand, sym::kConstant); break;
    case DirectiveId::Set: DirectiveEquSet(label, operand, sym::kVariable); break;
    case DirectiveId::Constant: DefineSymbolList(operand, sym::kConstant, true); break;
    case DirectiveId::Variable: DefineSymbolList(operand, sym::kVariable, false); break;
    case DirectiveId::Cblock: DirectiveCblock(operand); break;
    case DirectiveId::Endc: DirectiveEndc(operand); break;
    case DirectiveId::Org: DirectiveOrg(label, operand); break;
    case DirectiveId::End: DirectiveEnd(operand); break;
    case DirectiveId::Processor: DirectiveProcessor(operand); break;
    case DirectiveId::Radix: DirectiveRadix(operand); break;
    case DirectiveId::Include: reader.PushInclude(operand); break;
    case DirectiveId::If: DirectiveIf(operand); break;
    case DirectiveId::Ifdef: DirectiveIfdef(operand, false); break;
    case DirectiveId::Ifndef: DirectiveIfdef(operand, true); break;
    case DirectiveId::Else: DirectiveElse(operand); break;
    case DirectiveId::Endif: DirectiveEndif(operand); break;
    case DirectiveId::While: DirectiveWhile(operand); break;
    case DirectiveId::Endw: DirectiveEndw(operand); break;
    case DirectiveId::Define: DirectiveDefine(operand); break;
    case DirectiveId::Undefine: DirectiveUndefine(operand); break;
    case DirectiveId::Macro: DirectiveMacro(label, operand); break;
    case DirectiveId::Endm: DirectiveEndm(operand); break;
    case DirectiveId::Exitm: DirectiveExitm(operand); break;
    case DirectiveId::Local: DirectiveLocal(operand); break;
    case DirectiveId::Db:
    case DirectiveId::Data:
    case DirectiveId::Da:
    case DirectiveId::De:
    case DirectiveId::Dt: DirectiveData(label, operand, def.handler); break;
    case DirectiveId::Fill: DirectiveFill(label, operand); break;
    case DirectiveId::Res: DirectiveRes(label, operand); break;
    // The modules are asked in turn: each Run tells whether it took the directive, so config sees
    // only what sections and listing control both turned down.
    default:
      // Listing control and configuration have their own modules; sections
      // follow.
      if (!sections.Run(def.handler, label, operand) && !listingDirectives.Run(def.handler, operand))
        config.Run(def.handler, operand);
      break;
  }
}

// The value is evaluated before the symbol is defined, so "X SET X+1" reads the old X.
void Assembler::DirectiveEquSet(const std::string& label, const std::string& operand, int kind) {
  if (label.empty()) {
    diag.Report(111);
    return;
  }
  const std::int32_t value = Evaluate(operand);
  state.ListingField = "  " + HexLong(static_cast<std::uint32_t>(value));
  symbols.DefineSymbol(label, kind, value);
}

// Shared by CONSTANT, VARIABLE, LOCAL, EXTERN and GLOBAL. Items are handled from left to right,
// and a faulty one is reported and skipped while the rest go on. "A=1,B" as VARIABLE gives A 1 and
// B 0; as CONSTANT, B is reported because it has no value. The listing shows the first value
// defined.
void Assembler::DefineSymbolList(const std::string& operand, int kind, bool constant, const std::string& prefix) {
  const bool externalKind = kind == sym::kExternal || kind == sym::kGlobal;
  bool listed = false;
  std::size_t pos = 0;
  const std::string_view text = operand;
  while (pos < text.size()) {
    std::size_t end = text.find_first_of(",=", pos);
    if (end == std::string_view::npos) end = text.size();
    std::string name = prefix + std::string(TrimBlanks(text.substr(pos, end - pos)));
    // The cut comes after the prefix is added, so the prefix of a LOCAL name uses up part of the
    // limit.
    if (name.size() > kNameLimit) name.resize(kNameLimit);
    std::string valueText;
    pos = end;
    if (pos < text.size() && text[pos] == '=') {
      std::size_t vend = text.find(',', pos + 1);
      if (vend == std::string_view::npos) vend = text.size();
      valueText = std::string(TrimBlanks(text.substr(pos + 1, vend - pos - 1)));
      // The position moves past the item before the checks, so that `continue` goes on with the
      // next item and cannot loop on this one.
      pos = vend < text.size() ? vend + 1 : vend;
      if (externalKind) {
        diag.Report(127, "external \"" + name + "\"");
        continue;
      }
      if (valueText.empty()) {
        diag.Report(128);
        continue;
      }
    } else {
      if (pos < text.size()) ++pos;  // the ","
      if (constant) {
        diag.Report(128, "value for \"" + name + "\"");
        continue;
      }
      valueText = "0";
    }
    const std::int32_t value = Evaluate(valueText);
    symbols.DefineSymbol(name, kind, value);
    if (!listed) {
      state.ListingField = "  " + HexWord(static_cast<std::uint32_t>(value));
      listed = true;
    }
  }
  // The loop ends at a trailing comma without seeing an empty item, so it is checked here.
  if (text.size() > 1 && text.back() == ',') diag.Report(128);
}

// An operand sets the counter. Without one the block goes on where the previous block stopped;
// only the first block of the pass has nothing to go on from, so it gets a message and starts at
// 0.
void Assembler::DirectiveCblock(const std::string& operand) {
  if (!operand.empty()) {
    state.CblockCounter = Evaluate(operand);
  } else if (state.FirstCblock) {
    diag.Report(313);
    state.CblockCounter = 0;
  }
  state.CblockOpen = true;
  state.FirstCblock = false;
}

// Handles a line inside a CBLOCK: either the closing ENDC or a list of names, each with an
// optional ":increment". Starting at 0x20, "A:2,B,C" gives A 0x20, B 0x22 and C 0x23, and leaves
// the counter at 0x24.
void Assembler::CblockBodyLine(const std::string& statement) {
  std::string_view text = statement;
  std::size_t p = 0;
  while (p < text.size() && text[p] == ' ') ++p;
  // A blank or the end must follow, so a name such as "ENDCODE" is still defined as a symbol.
  if (StartsWithUpper(text.substr(p), "ENDC") && (p + 4 == text.size() || text[p + 4] == ' ')) {
    // An ENDC in the first column is reported but still closes the block.
    if (p == 0) diag.Report(205, "ENDC");
    DirectiveEndc(std::string(TrimBlanks(text.substr(p + 4))));
    return;
  }
  if (TrimBlanks(text).empty()) return;
  state.ListingField.clear();
  bool listed = false;
  std::size_t pos = p;
  while (pos < text.size()) {
    std::size_t end = text.find_first_of(",:", pos);
    if (end == std::string_view::npos) end = text.size();
    std::string name(TrimBlanks(text.substr(pos, end - pos)));
    std::int32_t increment = 1;
    pos = end;
    if (pos < text.size() && text[pos] == ':') {
      std::size_t iend = text.find(',', pos + 1);
      if (iend == std::string_view::npos) iend = text.size();
      increment = Evaluate(TrimBlanks(text.substr(pos + 1, iend - pos - 1)));
      pos = iend;
    }
    if (pos < text.size()) ++pos;  // the ","
    // An item without a name is reported and skipped before the addition below, so its increment
    // does not move the counter.
    if (name.empty()) {
      diag.Report(128);
      continue;
    }
    // The symbol takes the counter's value before the increment, which therefore reserves room
    // after this name.
    symbols.DefineSymbol(name, sym::kConstant, state.CblockCounter);
    if (!listed) {
      state.ListingField = "  " + HexLong(static_cast<std::uint32_t>(state.CblockCounter));
      listed = true;
    }
    // Adding as unsigned makes an overflow wrap around; signed overflow would be undefined.
    state.CblockCounter = static_cast<std::int32_t>(static_cast<std::uint32_t>(state.CblockCounter) +
                                                    static_cast<std::uint32_t>(increment));
  }
  // Blank lines have returned above, so there is a last character to read.
  if (TrimBlanks(text).back() == ',') diag.Report(210);
}

// An ENDC without an open block, or with an operand, is reported; the block counts as closed in
// either case.
void Assembler::DirectiveEndc(const std::string& operand) {
  if (!operand.empty()) diag.Report(127, operand);
  if (!state.CblockOpen) diag.Report(144);
  state.CblockOpen = false;
}

// Sets the location counter, in object mode by opening a new absolute section with a numbered
// name. The label is defined after the move, so it gets the new address and not the old one.
void Assembler::DirectiveOrg(const std::string& label, const std::string& operand) {
  if (operand.empty()) {
    diag.Report(128);
    return;
  }
  if (state.ObjectMode) {
    // ORG in object mode opens a code section of its own.
    sections.OpenSection(NextOrgSectionName(state), {}, operand, section::kCode, false);
    if (!label.empty()) symbols.DefineLabelHere(label);
    listing.SetLocationText();
    return;
  }
  const std::int32_t value = Evaluate(operand);
  if (state.CoreCode == Core::Qor18 && (value & 1)) diag.Report(157);
  // The counter runs in bytes: with word addresses ORG 0x10 sets it to 0x20, with byte addresses
  // to 0x10.
  state.LocationCounter = static_cast<std::uint32_t>(value) * (state.AddressUnit == 1 ? 2u : 1u);
  if (!label.empty()) symbols.DefineLabelHere(label);
  listing.SetLocationText();
}

// Sets EndSeen first and then reports each kind of block still open; the blocks themselves are not
// closed here.
void Assembler::DirectiveEnd(const std::string& operand) {
  if (!GateOpen(state)) return;  // an END inside a false IF is skipped like its block
  state.EndSeen = true;
  if (!operand.empty()) diag.Report(127, operand);
  if (state.CblockOpen) diag.Report(129, "ENDC");
  if (state.WhileDepth > 0) diag.Report(129, "ENDW");
  if (state.IfDepth > 0) diag.Report(212, "ENDIF");
}

// A processor given on the command line wins, and the directive is then only compared with it.
// Otherwise the operand is selected here, and an unknown name or a change of core is reported.
void Assembler::DirectiveProcessor(const std::string& operand) {
  if (state.ProcessorFromCommandLine) {
    std::string name = UpperCase(operand);
    // "qor18ab" becomes "18AB"; a bare "QOR" is left alone. The test below looks for this text
    // anywhere in the device name, so a shorter "18A" also matches "18AB".
    if (name.size() > 3 && name.compare(0, 3, "QOR") == 0) name.erase(0, 3);
    if (state.Device.name.find(name) == std::string::npos) diag.Report(215);
    return;
  }
  // Select rewrites its argument to the normalised form, so it gets a copy and error 132 can show
  // the name as written.
  std::string name = operand;
  switch (processors.Select(name)) {
    case 0: diag.Report(132, operand); break;
    case -1: diag.Report(130); break;
    default: break;
  }
}

// A radix from the command line wins and the directive only gives a message. An unknown name is
// reported and radix code 1 is used, so CurrentRadix does not become negative.
void Assembler::DirectiveRadix(const std::string& operand) {
  if (state.RadixFromCommandLine) {
    diag.Report(216);
    return;
  }
  int code = RadixCodeByName(operand);
  if (code < 0) {
    diag.Report(218);
    code = 1;
  }
  state.CurrentRadix = code;
}

}  // namespace halvoren
