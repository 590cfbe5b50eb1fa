// The statement dispatcher and the code emitters.
#include "halvoren/run/assembler.h"
#include "halvoren/directives/directive_table.h"
#include "halvoren/directives/gate.h"
#include "halvoren/encode/instruction_backend.h"
#include "halvoren/output/relocatable_word.h"
#include "halvoren/source/text_utils.h"

namespace halvoren {
namespace {

// Matches in either case and drops one leading `#` or `.`, so `#else` and `.fi` count as ELSE and
// FI. ProcessStatement asks this to decide which statements still reach their handlers while the
// gate is closed.
bool IsGateDirective(std::string_view opcode) {
  if (!opcode.empty() && (opcode[0] == '#' || opcode[0] == '.')) opcode.remove_prefix(1);
  for (std::string_view w : {"IF", "IFDEF", "IFNDEF", "ELSE", "ENDIF", "FI", "END"})
    if (SameUpper(opcode, w)) return true;
  return false;
}

// Code-generating directives that list their address even when they place
// nothing: ORG, RES and the section openers. The others list it only beside
// what they place.
bool ListsAddressAlways(int index) {
  switch (DirectiveAt(index).handler) {
    case DirectiveId::Org: case DirectiveId::Res: case DirectiveId::Code: case DirectiveId::CodePack:
    case DirectiveId::Idata: case DirectiveId::IdataAcs: case DirectiveId::Udata: case DirectiveId::UdataAcs:
    case DirectiveId::UdataOvr: case DirectiveId::UdataShr: case DirectiveId::AccessOvr:
      return true;
    default:
      return false;
  }
}

}  // namespace

void Assembler::ProcessLine(const std::string& listLine, const std::string& statement) {
  // A line that splits into nothing lists no stale field or marks.
  state.ListingField.clear();
  state.MacroCallMark = state.ExitmMark = false;
  // The recording flag is read again further down, so the state RecordMacroLine leaves behind
  // decides whether this same line is also assembled.
  if (state.MacroRecording) RecordMacroLine(listLine);
  // An open CBLOCK takes the line before the length checks, so neither refused-line branch sees
  // its body lines.
  if (state.CblockOpen) {
    CblockBodyLine(statement);
  } else if (!state.MacroRecording && reader.StatementCut()) {
    // Its statement runs on past the line limit: the line is not assembled.
    if (GateOpen(state)) {
      diag.Report(148);
      RefuseLineName(statement);
    }
    // Runs whether or not the gate is open, unlike the message and the name handling above, which
    // a skipped block suppresses.
    KeepBlockOfRefusedLine(statement);
  } else if (!state.MacroRecording && reader.StatementOverflowed()) {
    if (GateOpen(state)) RefuseLineName(statement);
    KeepBlockOfRefusedLine(statement);
  } else if (!state.MacroRecording) {
    ProcessStatement(statement);
  }
  CloseUnrunWhileLevel();
  // Comes last because the statement must first fill ListingField and the marks that belong to
  // this line.
  streams.SourceLine(listLine);
}

void Assembler::ProcessStatement(const std::string& statement) {
  Statement& st = current;
  if (!splitter.Split(statement, st)) return;
  state.ListingField.clear();
  state.MacroCallMark = false;
  state.ExitmMark = false;

  // With the gate closed, only the IF family and END go on. After `if 0`, a `dw 1` returns here,
  // while `else` passes and can open the gate again. Being ahead of the bookkeeping below, this
  // also keeps skipped statements from counting as code.
  if (!GateOpen(state) && !(state.IfDepth > 0 && IsGateDirective(st.opcode))) return;

  const bool isConfig = st.kind == StatementKind::Directive &&
                        (SameUpper(st.opcode, "__CONFIG") || SameUpper(st.opcode, "__FUSES"));
  const bool isIdloc = st.kind == StatementKind::Directive && SameUpper(st.opcode, "__IDLOCS");
  const bool isCode = st.kind == StatementKind::Instruction || st.kind == StatementKind::Special ||
                      (st.kind == StatementKind::Directive && DirectiveGeneratesCode(st.index));
  // Tracks code placed between two configuration directives. The first __CONFIG sets ConfigSeen, a
  // later `dw` sets ConfigCodeFollowed, and in object mode the next __CONFIG then reports 163 and
  // clears that flag, so another one directly after it is accepted. A reported directive is still
  // dispatched below. The __IDLOCS flags work the same way, each directive leaving only its own
  // kind out of the code that follows.
  if (isCode && !isConfig && state.ConfigSeen) state.ConfigCodeFollowed = true;
  if (isCode && !isIdloc && state.IdlocSeen) state.IdlocCodeFollowed = true;
  if (isConfig) {
    if (state.ObjectMode && state.ConfigCodeFollowed) {
      diag.Report(163);
      state.ConfigCodeFollowed = false;
    } else {
      state.ConfigSeen = true;
    }
  }
  if (isIdloc) {
    if (state.ObjectMode && state.IdlocCodeFollowed) {
      diag.Report(164);
      state.IdlocCodeFollowed = false;
    } else {
      state.IdlocSeen = true;
    }
  }

  auto listAddress = [&] { listing.SetLocationText(); };
  switch (st.kind) {
    case StatementKind::Assignment:
      ApplySetOperator(st.label, st.opcode, st.operand);
      break;
    case StatementKind::Directive: {
      const bool generatesCode = DirectiveGeneratesCode(st.index);
      if (generatesCode) listAddress();
      // Comparing this count before and after the dispatch shows whether the directive placed
      // anything. If it did not, and it is not one that lists its address regardless, the address
      // text set just above is dropped again.
      const std::uint64_t placedBefore = placedBytes_;
      DispatchDirective(st.label, st.opcode, st.index, st.operand);
      if (generatesCode && !ListsAddressAlways(st.index) && placedBytes_ == placedBefore) state.ListingField.clear();
      break;
    }
    case StatementKind::MacroCall:
      // The label is defined before the expansion, so it gets the address of the first word the
      // macro places, not the one after its last.
      if (!st.label.empty()) symbols.DefineLabelHere(st.label);
      CallMacro(st.opcode, st.operand);
      break;
    case StatementKind::Instruction:
      listAddress();
      // Must come before encoding, which moves the location counter: `L nop` at address 4 gives L
      // the value 4. The label is defined even when no processor has been chosen and the
      // instruction itself is refused with 131.
      if (!st.label.empty()) symbols.DefineLabelHere(st.label);
      if (state.CoreCode == Core::None)
        diag.Report(131);
      else
        backend_->Encode(st.index, st.operand);
      break;
    case StatementKind::Special:
      listAddress();
      if (!st.label.empty()) symbols.DefineLabelHere(st.label);
      if (state.CoreCode == Core::None)
        diag.Report(131);
      else
        backend_->EncodeSpecial(st.index, st.operand);
      break;
    case StatementKind::None:
      if (!st.label.empty()) {
        listAddress();
        symbols.DefineLabelHere(st.label);
      }
      break;
  }
}

// Works on unsigned copies so that overflow wraps at 32 bits instead of being undefined:
// 0x7FFFFFFF with `++` becomes 0x80000000. A symbol that does not exist yet becomes a variable,
// and an existing one is redefined with the type it already has.
void Assembler::ApplySetOperator(const std::string& label, const std::string& op, const std::string& operand) {
  int kind = symbols.SymbolType(label);
  if (kind == sym::kAbsent) kind = sym::kVariable;
  const std::int32_t v = Evaluate(operand);
  std::int32_t c = 0;
  // A plain `=` skips this lookup, since the old value plays no part in its result.
  if (op != "=") c = symbols.SymbolValue(label);
  const std::uint32_t uc = static_cast<std::uint32_t>(c), uv = static_cast<std::uint32_t>(v);
  // A negative count reverses the direction, so `8 <<= -1` gives 4, and only the low five bits of
  // the count matter, so 33 shifts by 1. The unsigned negation also holds for INT32_MIN, where
  // negating the signed count would overflow. Right shifts bring in zeros: -8 shifted right by 1
  // is 0x7FFFFFFC.
  auto shift = [](std::uint32_t value, std::int32_t count, bool left) {
    std::uint32_t n = static_cast<std::uint32_t>(count);
    if (count < 0) {
      left = !left;
      n = 0u - n;
    }
    n &= 31;
    return left ? value << n : value >> n;
  };
  std::uint32_t r = uv;
  if (op == "+=") r = uc + uv;
  else if (op == "-=") r = uc - uv;
  else if (op == "*=") r = uc * uv;
  else if (op == "/=" || op == "%=") {
    if (v == 0) {
      diag.Report(114);
      // This one quotient does not fit in 32 bits, and dividing would be undefined in C++. The
      // wrapped result is the dividend itself, with remainder 0.
      r = 0;
    } else if (c == INT32_MIN && v == -1) {
      r = op == "/=" ? uc : 0;
    } else {
      r = static_cast<std::uint32_t>(op == "/=" ? c / v : c % v);
    }
  } else if (op == "<<=") r = shift(uc, v, true);
  else if (op == ">>=") r = shift(uc, v, false);
  else if (op == "&=") r = uc & uv;
  else if (op == "|=") r = uc | uv;
  else if (op == "^=") r = uc ^ uv;
  else if (op == "++") r = uc + 1;
  else if (op == "--") r = uc - 1;
  const std::int32_t value = static_cast<std::int32_t>(r);
  symbols.DefineSymbol(label, kind, value);
  state.ListingField = "  " + HexLong(static_cast<std::uint32_t>(value));
}

// Accepts both signed and unsigned readings of a word. With a mask of 0x3FFF the range is -8191 to
// 16383, so 0x4000 reports 303 and comes back as 0. Negative values in range return unmasked, and
// a mask of 0 turns the check off.
std::int32_t Assembler::CheckWordRange(std::int32_t value) {
  std::int32_t low = 0, high = 0, mask = 0;
  int digits = 4;
  mask = InfoOf(state.CoreCode).wordMask;
  if (mask == 0) return value;
  low = -(mask >> 1);
  high = mask;
  if (mask == 0xFFFF) digits = 8;
  if (value < low || value > high) {
    diag.Report(303, HexDigits(static_cast<std::uint32_t>(value), digits));
    value &= mask;
  }
  return value;
}

void Assembler::EmitWord(std::int32_t value) {
  // In object mode a word needs bit 0x20 in the section flags. Returning here leaves the location
  // counter and placedBytes_ as they were.
  if (state.ObjectMode && !(state.SectionFlags & 0x20)) {
    diag.Report(152);
    return;
  }
  value = CheckWordRange(value);
  // Negative words within range are stored in the core's width.
  if (const std::int32_t mask = InfoOf(state.CoreCode).wordMask) value &= mask;
  std::string listed;
  if (state.CoreCode == Core::Data8)
    listed = state.ObjectMode && state.RelocRecorded ? "??" : HexByte(value);
  else if (state.ObjectMode && (state.RelocRecorded || (state.PackedBytes && state.PackedOtherReloc)))
    listed = FormatRelocatableWord(HexWord(static_cast<std::uint32_t>(value)), state.PendingReloc, state.CoreCode,
                                   state.PackedBytes, state.RelocRecorded, state.PackedOtherReloc);
  else
    listed = HexWord(static_cast<std::uint32_t>(value));
  // A word refused at the end of the addresses is not listed.
  if (StoreWord(static_cast<std::uint16_t>(value))) state.ListingField += listed + ' ';
}

// Only the low eight bits are stored. In object mode the byte is placed but adds nothing to the
// listing field.
void Assembler::EmitByte(std::int32_t value) {
  if (StoreByte(static_cast<std::uint8_t>(value)) && !state.ObjectMode)
    state.ListingField += HexByte(static_cast<std::uint32_t>(value)) + ' ';
}

StoreContext Assembler::MakeStoreContext() {
  return StoreContext{state.LocationCounter, state.LineKind, state.AddressUnit, state.CoreCode,
                      state.MaxProgramAddress, state.Device.eepromSizeMinus1, state.HexFormat,
                      state.ObjectMode, state.PassOne, state.ConfigEmission};
}

// After Error[117] nothing more is placed: the pass ends at this line.
bool Assembler::StoreWord(std::uint16_t word) {
  // Once a store has failed, this flag turns away each later word and byte. AddressEndMet is the
  // weaker mark: it is also set when the counter wraps and storing goes on.
  if (state.AddressEndPassed) return false;
  const std::uint32_t before = state.LocationCounter;
  StoreContext context = MakeStoreContext();
  if (!image.StoreWord(context, word)) {
    state.AddressEndPassed = state.AddressEndMet = true;
    return false;
  }
  if (state.LocationCounter < before) state.AddressEndMet = true;  // pass 1 went on from address 0
  placedBytes_ += WordBytes(state.CoreCode);
  return true;
}

bool Assembler::StoreByte(std::uint8_t byte) {
  if (state.AddressEndPassed) return false;
  // Written ahead of the store, while the location counter still points at this byte, and only
  // outside pass one.
  if (state.ObjectMode && !state.PassOne) objectFile.WriteLineRecord();
  const std::uint32_t before = state.LocationCounter;
  StoreContext context = MakeStoreContext();
  if (!image.StoreByte(context, byte)) {
    state.AddressEndPassed = state.AddressEndMet = true;
    return false;
  }
  if (state.LocationCounter < before) state.AddressEndMet = true;  // pass 1 went on from address 0
  ++placedBytes_;
  return true;
}

}  // namespace halvoren
