#pragma once
// The assembler's numbered diagnostics: errors 101-179, warnings 201-233 and
// messages 301-319, their enable switches, and the layout of a diagnostic line
// in the error file and in the listing.
#include <array>
#include <string>
#include <string_view>

namespace halvoren {

enum class MessageKind { Error = 1, Warning = 2, Message = 3 };

// One table entry: the diagnostic's full number and its text (at most 75 characters).
struct MessageSlot {
  int number;
  std::string_view text;
};

inline constexpr int kErrorSlots = 79;
inline constexpr int kWarningSlots = 33;
inline constexpr int kMessageSlots = 19;

// Number of slots of a table.
int SlotCount(MessageKind kind);

// The slot of a table by 1-based index; an index outside the table gives the
// table's last slot ("UNKNOWN ERROR", "UNKNOWN WARNING", "UNKNOWN MESSAGE").
const MessageSlot& SlotOf(MessageKind kind, int index);

// The slot of a full number (101..179, 201..233, 301..319); nullptr for any other.
const MessageSlot* FindMessage(int number);

// The shown text: the slot text alone, or, with an argument, the slot text
// joined with " (" (cut to 77 characters), the argument and ")", cut to 255.
// For messages an argument enclosed in matching double quotes or apostrophes
// loses them first.
std::string ShownText(MessageKind kind, int index, std::string_view argument);

// "Error[113]   ", "Warning[202] " or "Message[302] " followed by the path,
// a blank, the line number, " : " and the shown text: one line of the error file
// (without its line end).
std::string ErrorFileLine(MessageKind kind, int index, std::string_view path, long line,
                          std::string_view shown);

// "Error[113]  : ", "Warning[202]: " or "Message[302]: " followed by the shown
// text: the line the listing shows.
std::string ListingDiagnosticLine(MessageKind kind, int index, std::string_view shown);

// Whether a diagnostic counts as suppressed (counted but not shown) under the
// warning level (0 all, 1 warnings and errors, 2 errors only) and the switches.
class MessageSwitches;
bool IsSuppressed(MessageKind kind, int index, int warningLevel, const MessageSwitches& switches);

// Per-number enable switches behind ERRORLEVEL -nnn / +nnn. All enabled after
// EnableAll; error switches exist but errors are never suppressed.
class MessageSwitches {
 public:
  // What a Disable or Enable call asks the caller to report.
  enum class Outcome { Done, ErrorsCannotBeDisabled /* Warning[222] */, InvalidNumber /* Warning[221] */ };

  MessageSwitches() { EnableAll(); }
  void EnableAll();
  Outcome Disable(int code);
  Outcome Enable(int code);
  bool IsEnabled(MessageKind kind, int index) const;

 private:
  std::array<bool, kErrorSlots + 1> errors_{};
  std::array<bool, kWarningSlots + 1> warnings_{};
  std::array<bool, kMessageSlots + 1> messages_{};
};

}  // namespace halvoren
