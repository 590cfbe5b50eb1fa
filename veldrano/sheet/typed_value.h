#pragma once
// What Enter in the sheet's text editor commits.
#include <optional>
#include <string>
#include <string_view>

#include "veldrano/sheet/wizard_context.h"

namespace veldrano::sheet {

// Whether the text editor keeps a typed character: on the USB page any
// character; elsewhere digits and Backspace, and on the vector-origin rows
// (their origins are hexadecimal) the letters A to F as well.
bool TypedCharacterAccepted(const std::string& pageKey, const std::string& rowName, char typed);

// The entry as the store receives it: an empty entry becomes "0"; dead-band
// delay counts and the codec's bit count are cut to their limits.
std::string PrepareTypedValue(WizardContext& context, const std::string& rowName, std::string text);

// Prepares the entry, stores it for `rowName` on the current page with list
// index 0 and returns the text for the row's Value cell.
std::string CommitTypedValue(WizardContext& context, const std::string& rowName, const std::string& text);

// The text's leading decimal number (0 when there is none), without an
// exponent: "2.5e3" reads 2.5.
double LeadingNumber(std::string_view text);

// What a numeric row stores of a value text: its leading decimal number,
// rounded to a whole number with halves to even, held inside long.
long NumericEntry(std::string_view text);

// The text's number when it is finite and within [low, high]; else nullopt
// after a message naming the row and its range.
std::optional<double> RangedEntry(WizardContext& context, const std::string& rowName, std::string_view text,
                                  double low, double high);

}  // namespace veldrano::sheet
