/*
 * Holds the statement keywords in one sorted table and tells whether a name is among them. The
 * check lowers the name and searches the table by halves, so entries must be in lower case and in
 * order. Callers of the span see the same table, without a copy, for the whole run.
 */
#include "veldrano/compiler/core/statement_keywords.h"

#include <algorithm>
#include <array>
#include <string>

#include "veldrano/base/runtime_text.h"

namespace veldrano::compiler {
namespace {

// Sorted, for the search; the statement table names each row by these.
constexpr std::array<std::string_view, 89> kKeywords = {
    "asm",        "call",       "capture",     "captureoff",  "captureon",   "case",      "cls",
    "cod53200",   "compare",    "compareoff",  "compareon",   "count",       "cursor",    "dec",
    "dec53200",   "decasc",     "decbcd",      "dim",         "displaybcd",  "displayex", "do",
    "ds1820in",   "ecapture",   "ecaptureoff", "ecaptureon",  "ecompare",    "ecompareoff", "ecompareon",
    "end",        "epwm",       "epwmduty",    "epwmoff",     "epwmon",      "exit",      "for",
    "get",        "glcd",       "goto",        "gp2in",       "hid",         "if",        "inc",
    "input",      "locate",     "loop",        "matrix",      "motoroff",    "motoron",   "motorstep",
    "next",       "not",        "npset",       "off",         "on",          "owin",      "owout",
    "owreset",    "pause",      "peek",        "poke",        "print",       "pset",      "pulsein",
    "pulseout",   "put",        "pwm",         "pwmduty",     "pwmoff",      "pwmon",     "rc5in",
    "rc5out",     "read",       "reset",       "return",      "reverse",     "rnd",       "rotate",
    "rx",         "select",     "sleep",       "sound",       "sub",         "timer",     "toggle",
    "tx",         "usart",      "vout",        "voutoff",     "vouton"};

// An entry out of order fails the build here, since the binary search could otherwise miss a
// keyword that is present. Digits sort before letters, so "dec53200" stands before "decasc".
static_assert(std::is_sorted(kKeywords.begin(), kKeywords.end()));

}  // namespace

std::span<const std::string_view> StatementKeywords() { return kKeywords; }

bool IsStatementKeyword(std::string_view name) {
  // Kept in a variable because the string_view below points into it. "PulseIn" is found as
  // "pulsein", while "pulse" equals no whole entry.
  const std::string lower = vb::LCase(std::string(name));
  return std::binary_search(kKeywords.begin(), kKeywords.end(), std::string_view(lower));
}

}  // namespace veldrano::compiler
