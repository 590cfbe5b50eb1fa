/*
 * Holds the texts of the numbered diagnostics and builds the shown lines from them. The three
 * tables are in number order without gaps, so a slot, the number modulo 100, is found by plain
 * indexing, and the last entry of a table stands in for slots outside it. ShownText composes the
 * text once, and the two line builders put a label before it for the error file and the listing.
 * The switches keep a flag per slot, which IsSuppressed combines with the warning level.
 */
#include "halvoren/diag/message_table.h"

#include <span>

namespace halvoren {
namespace {

// The position must match the number: 101 is entry 0 and 179 is entry 78, because lookups index
// and do not search. The fallback has to stay last, so a new text goes before it and moves it to
// the next number.
constexpr std::array<MessageSlot, kErrorSlots> kErrors{{
    {101, "ERROR:"},
    {102, "Out of memory"},
    {103, "Symbol table full"},
    {104, "Temp file creation error"},
    {105, "Cannot open file"},
    {106, "String substitution too complex"},
    {107, "Illegal digit"},
    {108, "Illegal character"},
    {109, "Unmatched ("},
    {110, "Unmatched )"},
    {111, "Missing symbol"},
    {112, "Missing operator"},
    {113, "Symbol not previously defined"},
    {114, "Divide by zero"},
    {115, "Duplicate label"},
    {116, "Address label duplicated or different in second pass"},
    {117, "Address wrapped around 0"},
    {118, "Overwriting previous address contents"},
    {119, "Code too fragmented"},
    {120, "Call or jump not allowed at this address"},
    {121, "Illegal label"},
    {122, "Illegal opcode"},
    {123, "Illegal directive"},
    {124, "Illegal argument"},
    {125, "Illegal condition"},
    {126, "Argument out of range"},
    {127, "Too many arguments"},
    {128, "Missing argument(s)"},
    {129, "Expected"},
    {130, "Processor type previously defined"},
    {131, "Processor type is undefined"},
    {132, "Unknown processor"},
    {133, "Hex file format INHX32 required"},
    {134, "Illegal hex file format"},
    {135, "Macro name missing"},
    {136, "Duplicate macro name"},
    {137, "Macros nested too deep"},
    {138, "Include files nested too deep"},
    {139, "Maximum of 100 lines inside WHILE-ENDW"},
    {140, "WHILE must terminate within 256 iterations"},
    {141, "WHILEs nested too deep"},
    {142, "IFs nested too deep"},
    {143, "Illegal nesting"},
    {144, "Unmatched ENDC"},
    {145, "Unmatched ENDM"},
    {146, "Unmatched EXITM"},
    {147, "Instruction/operation not allowed when generating an object file"},
    {148, "Expanded source line exceeded 200 characters."},
    {149, "Directive only allowed when generating an object file"},
    {150, "Labels must be defined in a code or data section when making an object file"},
    {151, "Operand contains unresolvable labels or is too complex"},
    {152, "Executable code and data must be defined in an appropriate section"},
    {153, "Page or Bank bits cannot be evaluated for the operand"},
    {154, "Each object file section must be contiguous"},
    {155, "All overlayed sections of the same name must have the same starting address"},
    {156, "Operand must be an address label"},
    {157, "ORG at odd address"},
    {158, "Cannot use RES directive to reserve bytes at an odd address"},
    {159, "Cannot use FILL directive with odd number of bytes"},
    {160, "CODE_PACK directive not available for this part; substituting CODE"},
    {161, "Non-negative value required in this context"},
    {162, "Expected a section name"},
    {163, "__CONFIG directives must be contiguous"},
    {164, "__IDLOC directives must be contiguous"},
    {165, "Extended mode not available for this device"},
    {166, "Left bracket missing from offset operand"},
    {167, "Right bracket missing from offset operand"},
    {168, "Square brackets required around offset operand"},
    {169, "Access bit cannot be specified with indexed mode"},
    {170, "Expression within brackets must be constant"},
    {171, "Address specified is not in access ram range of [0x60, 0xFF]"},
    {172, "PCL, TOSL, TOSH, or TOSU cannot be a destination of MOVFF or MOVSF"},
    {173, "Source file path exceeds 62 characters"},
    {174, "__CONFIG directives must be listed in ascending order"},
    {175, "__IDLOCS directives must be listed in ascending order"},
    {176, "CONFIG Directive Error: "},
    {177, "__CONFIG directives cannot be used with CONFIG directives"},
    {178, "__CONFIG Directive Error: "},
    {179, "UNKNOWN ERROR"},
}};

// Some texts also stand among the errors, such as 201 and 113; the number that a caller reports
// decides how severe the case is.
constexpr std::array<MessageSlot, kWarningSlots> kWarnings{{
    {201, "Symbol not previously defined"},
    {202, "Argument out of range.  Least significant bits used."},
    {203, "Found opcode in column 1."},
    {204, "Found pseudo-op in column 1."},
    {205, "Found directive in column 1."},
    {206, "Found call to macro in column 1."},
    {207, "Found label after column 1."},
    {208, "Label truncated at 32 characters."},
    {209, "Missing quote"},
    {210, "Extra \",\""},
    {211, "Extraneous arguments on the line."},
    {212, "Expected"},
    {213, "The EXTERN directive should only be used when making a .O file."},
    {214, "Unmatched ("},
    {215, "Processor superseded by command line.  Verify processor symbol."},
    {216, "Radix superseded by command line."},
    {217, "Hex file format specified on command line."},
    {218, "Expected DEC, OCT, HEX.  Will use HEX"},
    {219, "Invalid RAM location specified."},
    {220, "Address exceeds maximum range for this processor."},
    {221, "Invalid message number"},
    {222, "Error messages cannot be disabled."},
    {223, "Redefining processor."},
    {224, "Use of this instruction is not recommended."},
    {225, "Invalid label in operand"},
    {226, "Destination address must be word aligned"},
    {227, "Substituting RETLW 0 for RETURN pseudo-op"},
    {228, "Invalid ROM location specified."},
    {229, "Extended mode is not in effect -- overriden by command line"},
    {230, "__CONFIG has been deprecated for QOR18 devices.  Use directive CONFIG."},
    {231, "No memory has been reserved by this instruction"},
    {232, "Source file path exceeds 62 characters"},
    {233, "UNKNOWN WARNING"},
}};

// IsSuppressed singles out 308 by its number, so a change in numbering here has to be carried over
// there.
constexpr std::array<MessageSlot, kMessageSlots> kMessages{{
    {301, "MESSAGE:"},
    {302, "Register in operand not in bank 0.  Ensure that bank bits are correct."},
    {303, "Program word too large.  Truncated to core size."},
    {304, "ID Locations value too large.  Last four hex digits used."},
    {305, "Using default destination of 1 (file)."},
    {306, "Crossing page boundary -- ensure page bits are set."},
    {307, "Setting page bits."},
    {308, "Warning level superseded by command line value."},
    {309, "Macro expansion superseded by command line."},
    {310, "Superseding current maximum RAM and RAM map."},
    {311, "Operand of HIGH operator was larger than H'FFFF'."},
    {312, "Page or Bank selection not needed for this device.  No code generated."},
    {313, "CBLOCK constants will start with a value of 0."},
    {314, "LFSR is not executed correctly on some early revisions of this device."},
    {315, "See the device's errata sheet for details."},
    {316, "W Register modified. "},
    {317, "W Register not modified. BSF/BCF STATUS instructions used instead."},
    {318, "Superseding current maximum ROM and ROM map."},
    {319, "UNKNOWN MESSAGE"},
}};

// The spans refer to constant arrays of static lifetime, so references and pointers taken from
// them stay valid for the whole run.
std::span<const MessageSlot> TableOf(MessageKind kind) {
  switch (kind) {
    case MessageKind::Error: return kErrors;
    case MessageKind::Warning: return kWarnings;
    case MessageKind::Message: break;
  }
  return kMessages;
}

std::string_view LabelWord(MessageKind kind) {
  switch (kind) {
    case MessageKind::Error: return "Error[";
    case MessageKind::Warning: return "Warning[";
    case MessageKind::Message: break;
  }
  return "Message[";
}

// The number comes from the table entry and not from the index passed in, so label and text agree
// even for a slot out of range: error slot 99 gives "Error[179]".
std::string Label(MessageKind kind, int index) {
  std::string label(LabelWord(kind));
  label += std::to_string(SlotOf(kind, index).number);
  label += ']';
  return label;
}

// Both limits are in characters: the first holds for the table text with its opening bracket, the
// second for the whole text with its argument.
constexpr std::size_t kSlotJoinLimit = 77;
constexpr std::size_t kShownLimit = 255;

}  // namespace

int SlotCount(MessageKind kind) { return static_cast<int>(TableOf(kind).size()); }

// Slots count from 1, so error slot 13 is entry 12, number 113. A slot of 0 or past the end yields
// the last entry, so there is a result for any index.
const MessageSlot& SlotOf(MessageKind kind, int index) {
  auto table = TableOf(kind);
  if (index < 1 || index > static_cast<int>(table.size())) return table.back();
  return table[index - 1];
}

// Unlike SlotOf, this gives nullptr where no entry has the number: 113 finds entry 12, while 199,
// 200 and 450 find nothing. The fallback entries have numbers of their own, so 179 is found.
const MessageSlot* FindMessage(int number) {
  int hundreds = number / 100;
  if (hundreds < 1 || hundreds > 3 || number < 0) return nullptr;
  auto table = TableOf(static_cast<MessageKind>(hundreds));
  int index = number % 100;
  if (index < 1 || index > static_cast<int>(table.size())) return nullptr;
  return &table[index - 1];
}

std::string ShownText(MessageKind kind, int index, std::string_view argument) {
  // The size check keeps a lone quote from being taken for both ends, where size() - 2 would wrap
  // around. Both ends must be the same kind of quote, and only one pair is removed.
  if (kind == MessageKind::Message && argument.size() >= 2 &&
      (argument.front() == '"' || argument.front() == '\'') && argument.back() == argument.front()) {
    argument = argument.substr(1, argument.size() - 2);
  }
  std::string shown(SlotOf(kind, index).text);
  // Without an argument there are no brackets and neither limit applies. A message given only a
  // pair of quotes ends here too, as its argument is empty by now.
  if (argument.empty()) return shown;
  shown += " (";
  // Cut before the argument is added, so that a long table text cannot crowd it out. Text 155 has
  // 75 characters and reaches exactly 77 with the space and bracket, so it stays whole.
  if (shown.size() > kSlotJoinLimit) shown.resize(kSlotJoinLimit);
  shown += argument;
  shown += ')';
  // The last step, so a long argument loses its end and the closing bracket. After the 8
  // characters of "Expected", an argument of 244 still fits: 8 + 2 + 244 + 1 = 255.
  if (shown.size() > kShownLimit) shown.resize(kShownLimit);
  return shown;
}

std::string ErrorFileLine(MessageKind kind, int index, std::string_view path, long line,
                          std::string_view shown) {
  std::string text = Label(kind, index);
  // "Error[113]" is two characters shorter than "Warning[202]"; two more spaces make both 13 wide,
  // so the paths start in the same column.
  text += kind == MessageKind::Error ? "   " : " ";
  text += path;
  text += ' ';
  text += std::to_string(line);
  text += " : ";
  text += shown;
  return text;
}

std::string ListingDiagnosticLine(MessageKind kind, int index, std::string_view shown) {
  std::string text = Label(kind, index);
  // The same alignment for the listing: 10 + 4 and 12 + 2 characters both put the text after
  // column 14.
  text += kind == MessageKind::Error ? "  : " : ": ";
  text += shown;
  return text;
}

// Level 0 shows all that is not disabled, level 1 mutes messages, and level 2 mutes warnings as
// well. Errors are not suppressed at any level, whatever their switch says.
bool IsSuppressed(MessageKind kind, int index, int warningLevel, const MessageSwitches& switches) {
  switch (kind) {
    case MessageKind::Error: return false;
    case MessageKind::Warning: return !switches.IsEnabled(kind, index) || warningLevel > 1;
    case MessageKind::Message: break;
  }
  // Tested before the exception for 308, so that message ignores the level but can still be
  // disabled by number.
  if (!switches.IsEnabled(kind, index)) return true;
  if (SlotOf(kind, index).number == 308) return false;
  return warningLevel != 0;
}

void MessageSwitches::EnableAll() {
  errors_.fill(true);
  warnings_.fill(true);
  messages_.fill(true);
}

MessageSwitches::Outcome MessageSwitches::Disable(int code) {
  int hundreds = code / 100;
  int index = code % 100;
  // Decided before the slot is looked at, so any code from 100 to 199 gets this answer, even one
  // without an entry such as 199.
  if (hundreds == 1) return Outcome::ErrorsCannotBeDisabled;
  // The bounds leave out slot 0 and the last slot: 232 can be disabled and 233 cannot, so the
  // fallback for unknown numbers cannot be switched off.
  if (hundreds == 2 && index >= 1 && index < kWarningSlots) {
    warnings_[index] = false;
    return Outcome::Done;
  }
  if (hundreds == 3 && index >= 1 && index < kMessageSlots) {
    messages_[index] = false;
    return Outcome::Done;
  }
  return Outcome::InvalidNumber;
}

MessageSwitches::Outcome MessageSwitches::Enable(int code) {
  int hundreds = code / 100;
  int index = code % 100;
  // Catches 100, 200 and 300, and negative codes too, whose remainder is zero or below.
  if (index < 1) return Outcome::InvalidNumber;
  // Enabling an error is accepted, although Disable refuses it, and so gives no warning. The last
  // slot is refused here as it is there, so 179 is an invalid number.
  if (hundreds == 1 && index < kErrorSlots) {
    errors_[index] = true;
  } else if (hundreds == 2 && index < kWarningSlots) {
    warnings_[index] = true;
  } else if (hundreds == 3 && index < kMessageSlots) {
    messages_[index] = true;
  } else {
    return Outcome::InvalidNumber;
  }
  return Outcome::Done;
}

bool MessageSwitches::IsEnabled(MessageKind kind, int index) const {
  int count = SlotCount(kind);
  // The same fallback as in SlotOf, so the flag read belongs to the text that would be shown. The
  // flags are indexed by the slot itself, without the minus 1 of the tables, so each array needs
  // an element at index count.
  if (index < 1 || index > count) index = count;
  switch (kind) {
    case MessageKind::Error: return errors_[index];
    case MessageKind::Warning: return warnings_[index];
    case MessageKind::Message: break;
  }
  return messages_[index];
}

}  // namespace halvoren
