/*
 * Picks and runs the check that a statement gets before its code is generated. CheckStatement
 * clears the error flag, brings the token list to its fixed length, leaves ASM and comment lines
 * alone and calls RunCheck under a catch. RunCheck recognises labels and assignments by their
 * tokens and finds the checker for other statements in kCheckTable, through an index by keyword
 * that is built on first use. The checkers work on one StatementCheck object made for the
 * statement.
 */
#include "veldrano/compiler/driver/statement_checks.h"

#include <exception>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/driver/statement_checkers.h"
#include "veldrano/project/text_table.h"

namespace veldrano::compiler {
namespace {

// One row of the check table: the lower-cased keyword, the upper-cased token 1
// it needs (empty: any), the checker (nullptr: no check).
struct CheckRow {
  // Serves as the index key for the lower-cased token 0, so a row written with a capital letter
  // would never be found.
  std::string_view keyword;
  // Compared whole with the upper-cased token 1. A row that leaves this empty matches everything,
  // so it has to follow the specific rows of its keyword.
  std::string_view token1;
  // A null checker still counts as a match and ends the lookup silently, whereas a keyword without
  // a row gets text 41.
  Checker checker;
};

// Rows of one keyword are tested in order; the first match decides.
constexpr CheckRow kCheckTable[] = {
    {"inc", "", CheckIncDec},
    {"dec", "", CheckIncDec},
    {"rnd", "", CheckIncDec},
    {"not", "", CheckNot},
    {"dim", "", CheckDim},
    {"if", "", CheckIf},
    {"end", "IF", CheckEndIf},
    {"end", "SUB", CheckSub},
    {"end", "SELECT", CheckSelectCase},
    {"end", "", nullptr},
    {"for", "", CheckFor},
    {"next", "", CheckNext},
    {"do", "", CheckDo},
    {"loop", "", CheckLoop},
    {"exit", "", CheckExit},
    {"sleep", "", CheckSleep},
    {"owreset", "", CheckOwReset},
    {"owin", "", CheckOwIn},
    {"owout", "", CheckOwOut},
    {"ds1820in", "", CheckDs1820In},
    {"rc5in", "", CheckRc5},
    {"rc5out", "", CheckRc5},
    {"sound", "", CheckSound},
    {"decasc", "", CheckDecAsc},
    {"decbcd", "", CheckDecAsc},
    {"usart", "", CheckUsart},
    {"print", "", CheckLcdPrint},
    {"locate", "", CheckLcdPrint},
    {"cls", "", CheckLcdEnabled},
    {"reset", "", CheckLcdEnabled},
    {"on", "LCD", CheckLcdEnabled},
    {"on", "GLCD", CheckGlcd},
    {"on", "TIMER", CheckTimer},
    {"on", "", CheckBitVariableOperand},
    {"off", "LCD", CheckLcdEnabled},
    {"off", "GLCD", CheckGlcd},
    {"off", "", CheckBitVariableOperand},
    {"glcd", "", CheckGlcd},
    {"pset", "", CheckGlcd},
    {"npset", "", CheckGlcd},
    {"hid", "", CheckHid},
    {"matrix", "", CheckMatrix},
    {"gp2in", "", CheckGp2In},
    {"select", "", CheckSelectCase},
    {"case", "", CheckSelectCase},
    {"pause", "", CheckPause},
    {"input", "", CheckInput},
    {"reverse", "", CheckReverse},
    {"rotate", "", CheckRotate},
    {"sub", "", CheckSub},
    {"cursor", "", CheckCursor},
    {"pwm", "", CheckPwm},
    {"pwmon", "", CheckPwm},
    {"pwmoff", "", CheckPwm},
    {"pwmduty", "", CheckPwm},
    {"epwm", "", CheckPwm},
    {"epwmon", "", CheckPwm},
    {"epwmoff", "", CheckPwm},
    {"epwmduty", "", CheckPwm},
    {"capture", "", CheckCaptureCompare},
    {"captureon", "", CheckCaptureCompare},
    {"captureoff", "", CheckCaptureCompare},
    {"compare", "", CheckCaptureCompare},
    {"compareon", "", CheckCaptureCompare},
    {"compareoff", "", CheckCaptureCompare},
    {"ecapture", "", CheckCaptureCompare},
    {"ecaptureon", "", CheckCaptureCompare},
    {"ecaptureoff", "", CheckCaptureCompare},
    {"ecompare", "", CheckCaptureCompare},
    {"ecompareon", "", CheckCaptureCompare},
    {"ecompareoff", "", CheckCaptureCompare},
    {"dec53200", "", CheckMm53200},
    {"cod53200", "", CheckMm53200},
    {"read", "", CheckRead},
    {"timer", "", CheckTimer},
    {"displayex", "", CheckDisplay},
    {"displaybcd", "", CheckDisplay},
    {"pulsein", "", CheckPulse},
    {"pulseout", "", CheckPulse},
    {"count", "", CheckCount},
    {"get", "", CheckGetPut},
    {"put", "", CheckGetPut},
    {"vout", "", CheckVout},
    {"vouton", "", CheckVout},
    {"voutoff", "", CheckVout},
    {"toggle", "", CheckToggle},
    {"motoron", "", CheckMotor},
    {"motoroff", "", CheckMotor},
    {"motorstep", "", CheckMotor},
    {"goto", "", nullptr},
    {"call", "", nullptr},
    {"return", "", nullptr},
    {"peek", "", nullptr},
    {"poke", "", nullptr},
    {"tx", "", nullptr},
    {"rx", "", nullptr},
};

using RowIndex = std::unordered_map<std::string_view, std::vector<const CheckRow*>>;

// Appending in table order keeps the rows of a keyword in the order that the first-match rule
// relies on. The index holds views and pointers into kCheckTable, which stay valid because the
// table has static storage.
const RowIndex& Rows() {
  static const RowIndex index = [] {
    RowIndex map;
    for (const CheckRow& row : kCheckTable) map[row.keyword].push_back(&row);
    return map;
  }();
  return index;
}

// The empty test comes first because back() on an empty string is undefined.
bool EndsWithColon(const std::string& token) { return !token.empty() && token.back() == ':'; }

void RunCheck(StatementCheck& k) {
  if (EndsWithColon(k.Tok(0))) CheckLabel(k);
  // Tested before the table, so an assignment to a name that is also a keyword, such as count = 5,
  // goes to CheckAssignment and not to CheckCount.
  if (k.Tok(1) == "=") {
    CheckAssignment(k);
    return;
  }
  auto it = Rows().find(k.Lower(0));
  if (it != Rows().end()) {
    const std::string token1 = k.Upper(1);
    // For ON TIMER the LCD and GLCD rows are passed over and CheckTimer runs; for ON followed by
    // another word the last row, with its empty token 1, takes CheckBitVariableOperand.
    for (const CheckRow* row : it->second) {
      if (!row->token1.empty() && row->token1 != token1) continue;
      if (row->checker) row->checker(k);
      return;
    }
  }
  // A label keeps its colon in the lookup, so it finds no row; it was checked above and must not
  // get the generic text as well.
  if (EndsWithColon(k.Tok(0))) return;
  k.TextOnly(41);
}

}  // namespace

void CheckStatement(Compiler& c) {
  c.StatementErrorFlag = 0;
  auto& tokens = c.LineTokens();
  // Makes tokens[0] exist and fills absent words with empty strings. It has to precede the
  // reference t0, which a reallocation would leave dangling.
  if (tokens.size() != static_cast<std::size_t>(kLineTokenCount)) tokens.resize(kLineTokenCount);
  const std::string& t0 = tokens[0];
  if (vb::UCase(vb::Left(t0, 3)) == "ASM" || (!t0.empty() && t0[0] == '\'')) return;
  StatementCheck k(c);
  try {
    RunCheck(k);
  } catch (const std::exception&) {
    // Any failure ends the check with the generic line; earlier lines stay.
    k.TextOnly(41);
  }
}

}  // namespace veldrano::compiler
