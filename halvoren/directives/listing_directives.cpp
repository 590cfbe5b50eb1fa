/*
 * Carries out the directives that steer the listing, the messages and their levels by changing
 * shared assembler state and listing settings. Run picks the action, and LIST cuts its operand at
 * commas and gives each piece to ApplyListOption. That passes some options on: W to Errorlevel, X
 * to Expand, and P, PE and R through the host as PROCESSOR and RADIX. Option and level numbers are
 * evaluated with CurrentRadix at 0, and the earlier radix is put back afterwards unless R has
 * changed it for good. Hex format, warning level and macro expansion fixed on the command line
 * stay as they are and get a message instead.
 */
#include "halvoren/directives/listing_directives.h"

#include <algorithm>
#include <array>

#include "halvoren/run/assembler_state.h"
#include "halvoren/diag/diagnostics.h"
#include "halvoren/directives/statement_host.h"
#include "halvoren/output/listing_file.h"
#include "halvoren/output/object_file.h"
#include "halvoren/directives/config_directives.h"
#include "halvoren/output/output_streamer.h"
#include "halvoren/source/text_utils.h"

namespace halvoren {
namespace {

// Removes one pair of enclosing double quotes or apostrophes.
std::string Unquoted(std::string text) {
  // Both ends must be the same quote character, so `"a'` stays whole, and the size test keeps a
  // lone `"` from matching itself.
  if (text.size() >= 2 && (text.front() == '"' || text.front() == '\'') && text.back() == text.front())
    return text.substr(1, text.size() - 2);
  return text;
}

// Names of LIST options that take no letter meaning of their own.
constexpr std::array<std::string_view, 3> kLetterAliases = {"COLUMNS", "LINES", "TRUNC"};

}  // namespace

// The result says only that the id was recognised: a directive refused for its operand has
// reported its error and still returns true.
bool ListingDirectives::Run(DirectiveId id, const std::string& operand) {
  AssemblerState& s = state_;
  switch (id) {
    case DirectiveId::List: List(operand); return true;
    case DirectiveId::Nolist:
      // Limited to pass one so that the object file gets the symbol once, not once per pass. List
      // does the same for its own symbol.
      if (s.ObjectMode && s.PassOne) objectFile_.WriteNolistSymbol();
      s.ListingActive = false;
      if (!operand.empty()) diag_.Report(211);
      return true;
    case DirectiveId::Title: listing_.title = Unquoted(operand); return true;
    case DirectiveId::Subtitle: listing_.subtitle = Unquoted(operand); return true;
    case DirectiveId::Space: {
      const std::int32_t n = operand.empty() ? 0 : host_.Evaluate(operand);
      if (n < 0) {
        diag_.Report(126, DecimalText(n));
        return true;
      }
      s.ListingField.clear();
      listing_.Space(n);
      return true;
    }
    case DirectiveId::Page:
      if (!operand.empty()) diag_.Report(211);
      // Extra operands bring a warning but do not stop the page break. A switched-off listing
      // does.
      if (s.ListingActive) listing_.NewPage(0);
      return true;
    case DirectiveId::Expand: Expand(true); return true;
    case DirectiveId::Noexpand: Expand(false); return true;
    case DirectiveId::Errorlevel: Errorlevel(operand); return true;
    case DirectiveId::Messg: diag_.Report(301, operand); return true;
    case DirectiveId::Error: diag_.Report(101, Unquoted(operand)); return true;
    case DirectiveId::Zudirect: Zudirect(operand); return true;
    default: return false;
  }
}

void ListingDirectives::Expand(bool on) {
  if (state_.MacroExpansionFixed) {
    diag_.Report(309);
    return;
  }
  state_.MacroExpansion = on;
}

void ListingDirectives::List(const std::string& operand) {
  if (operand.empty()) {
    if (state_.ObjectMode && state_.PassOne) objectFile_.WriteListSymbol();
    // A bare LIST undoes NOLIST, but cannot start a listing when no listing file is wanted.
    state_.ListingActive = state_.ListFileWanted;
    return;
  }
  std::size_t pos = 0;
  while (pos <= operand.size()) {
    std::size_t end = operand.find(',', pos);
    if (end == std::string::npos) end = operand.size();
    std::string token;
    for (std::size_t i = pos; i < end; ++i)
      if (operand[i] != ' ' && operand[i] != '\t') token += operand[i];
    // An empty item ends the whole list: `b=4,,c=80` applies only the first option. Blanks inside
    // an item are dropped, so `n = 5` arrives as `n=5`.
    if (token.empty()) break;
    ApplyListOption(token);
    pos = end + 1;
  }
}

// Compares with upper case only, which holds because ApplyListOption converts the option before
// splitting off its value.
bool ListingDirectives::OnOff(const std::string& value) {
  if (value == "ON") return true;
  if (value == "OFF") return false;
  diag_.Report(129, "\"ON\" or \"OFF\", got \"" + value + "\"");
  return true;
}

bool ListingDirectives::NumberIn(const std::string& value, std::int32_t low, std::int32_t high,
                                 std::int32_t shownMask, std::int32_t& out) {
  const std::int32_t v = host_.Evaluate(value);
  if (v < low || v > high) {
    // The message shows the masked value, not the one written: `c=300` with mask 255 is reported
    // as 44. `out` stays untouched, so the caller keeps its old setting.
    diag_.Report(126, DecimalText(v & shownMask));
    return false;
  }
  out = v;
  return true;
}

// Has no early return, because each branch has to reach the radix restore at the end. The
// upper-case copy is used for matching, while `written` keeps the source's spelling for messages.
void ListingDirectives::ApplyListOption(const std::string& written) {
  AssemblerState& s = state_;
  const std::string token = UpperCase(written);
  const int savedRadix = s.CurrentRadix;
  bool keepRadix = false;
  s.CurrentRadix = 0;
  const std::size_t eq = token.find('=');
  const std::string name = token.substr(0, eq);
  const std::string value = eq == std::string::npos ? std::string() : token.substr(eq + 1);
  const bool hasValue = eq != std::string::npos;
  auto processor = [&] { host_.DispatchDirective("", "PROCESSOR", FindDirective("PROCESSOR"), value); };

  if (name == "WRAP" || name == "NOWRAP") {
    if (hasValue)
      diag_.Report(127);
    else
      listing_.wrapLongLines = name == "WRAP";
  } else if (name == "FIXED" || name == "FREE") {
    s.FixedFormat = name == "FIXED" ? 1 : 0;
  } else if (name == "XREF") {
  } else if (name == "MM") {
    listing_.showMemoryMap = OnOff(value);
  } else if (name == "ST") {
    listing_.showSymbolTable = OnOff(value);
  } else if (name == "PE") {
    // Has to run first, since the tests below look at the core and device it selects.
    processor();
    if (s.CoreCode != Core::None) {
      if (!s.Device.extendedAvailable) {
        diag_.Report(165);
        s.Extended = ExtendedMode::NotRequested;
      } else if (s.Extended == ExtendedMode::Off || peWarned_) {
        diag_.Report(229);
        peWarned_ = true;
      } else {
        s.Extended = ExtendedMode::On;
      }
    }
  } else if (name.size() > 1 && std::find(kLetterAliases.begin(), kLetterAliases.end(), name) == kLetterAliases.end()) {
    diag_.Report(124, written);
  } else if (value.empty()) {
    diag_.Report(128);
  } else {
    std::int32_t n = 0;
    switch (name[0]) {
      // The value is checked for ON or OFF, but nothing is stored.
      case 'A': OnOff(value); break;
      case 'B':
        if (NumberIn(value, 1, 20, 31, n)) s.TabSize = n;
        break;
      case 'C':
        if (NumberIn(value, 28, 255, 255, n)) listing_.pageWidth = n;
        break;
      case 'D': case 'E': break;
      case 'F':
        if (s.HexFormatFromCommandLine) {
          diag_.Report(217);
        } else if (int code = HexFormatByName(value); code != 0) {
          s.HexFormat = code;
        } else {
          diag_.Report(134, value);
        }
        break;
      case 'L': case 'N': {
        const std::int32_t v = host_.Evaluate(value);
        // Zero is accepted, while 1 to 5 and negative values report 126. The mask in the message
        // removes the sign bit, so -1 is shown as 2147483647.
        if (v != 0 && v < 6)
          diag_.Report(126, DecimalText(v & 0x7FFFFFFF));
        else
          listing_.pageLength = v & 0xFF;
        break;
      }
      case 'M': config_.Maxrom(value); break;
      case 'P':
        processor();
        // Reporting 165 also takes the mode out of On, which alone would silence later P options.
        // pErrorGiven_ keeps the condition true, so they report it again.
        if ((s.Extended == ExtendedMode::On || pErrorGiven_) && s.CoreCode != Core::None &&
            !s.Device.extendedAvailable) {
          diag_.Report(165);
          s.Extended = ExtendedMode::NotRequested;
          pErrorGiven_ = true;
        }
        break;
      case 'R':
        host_.DispatchDirective("", "RADIX", FindDirective("RADIX"), value);
        // The new radix outlives this option only if the command line did not set one. Otherwise
        // the saved value comes back below.
        keepRadix = !s.RadixFromCommandLine;
        break;
      // The sense is inverted: `t=on` truncates, so wrapping goes off. A value that is neither ON
      // nor OFF counts as ON and has the same effect.
      case 'T': listing_.wrapLongLines = !OnOff(value); break;
      case 'W': Errorlevel(value); break;
      case 'X': Expand(OnOff(value)); break;
      default: diag_.Report(124, written); break;
    }
  }
  if (!keepRadix) s.CurrentRadix = savedRadix;
}

// Items are applied one by one from left to right, so `2,-302` sets the level and then disables
// one message. Empty items are skipped, and a comma at the very end is reported only after
// everything before it has taken effect.
void ListingDirectives::Errorlevel(const std::string& operand) {
  AssemblerState& s = state_;
  const int savedRadix = s.CurrentRadix;
  s.CurrentRadix = 0;
  std::size_t pos = 0;
  while (pos < operand.size()) {
    std::size_t end = operand.find(',', pos);
    if (end == std::string::npos) end = operand.size();
    const std::string item(TrimBlanks(std::string_view(operand).substr(pos, end - pos)));
    pos = end + 1;
    if (item.empty()) continue;
    if (item[0] == '-' || item[0] == '+') {
      const std::int32_t code = host_.Evaluate(std::string_view(item).substr(1));
      if (item[0] == '-')
        diag_.DisableMessage(code);
      else
        diag_.EnableMessage(code);
    } else if (s.WarningLevelFromCommandLine) {
      diag_.Report(308, DecimalText(s.WarningLevel));
    } else {
      const std::int32_t level = host_.Evaluate(item);
      s.WarningLevel = level;
      // The level has already been stored, so one out of range is reset to 0, not to the level in
      // force before.
      if (level < 0 || level > 2) {
        diag_.Report(124, "expected 0, 1, 2, or +|-<message number>");
        s.WarningLevel = 0;
      }
    }
  }
  if (!operand.empty() && operand.back() == ',') diag_.Report(210);
  s.CurrentRadix = savedRadix;
}

void ListingDirectives::Zudirect(const std::string& operand) {
  const std::size_t comma = operand.find(',');
  const std::string first(TrimBlanks(std::string_view(operand).substr(0, comma)));
  if (first.size() > 1) {
    diag_.Report(129, "single character rather than " + first);
    return;
  }
  if (first.empty()) {
    diag_.Report(129, "single character");
    return;
  }
  // Covers both a missing comma and a comma followed only by blanks.
  if (comma == std::string::npos || TrimBlanks(std::string_view(operand).substr(comma + 1)).empty()) {
    diag_.Report(129, "string");
    return;
  }
  const std::string text = Unquoted(std::string(TrimBlanks(std::string_view(operand).substr(comma + 1))));
  // The operand checks above run in each pass, but the text goes out only outside pass one, so it
  // is not written twice.
  if (!state_.PassOne) streams_.DebugMessage(first[0], text);
}

}  // namespace halvoren
