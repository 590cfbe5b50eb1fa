/*
 * Turns the text of one expression into a 32-bit value or, in object mode, possibly into a
 * relocation. Evaluate empties the node arena, lets a Parser build a tree in it by recursive
 * descent, and then computes that tree directly or, in object mode, first folds what is constant
 * and passes a remaining symbol to the output streamer. Nested parsers share the arena and the ok_
 * flag through the evaluator, so an abandoning error in one stops them all. Milder problems, such
 * as a wrong digit, are reported while the parse goes on with a substitute value.
 */
#include "halvoren/eval/expression.h"

#include <climits>

#include "halvoren/source/text_utils.h"

namespace halvoren {
namespace {

// A larger precedence binds tighter: || has 0 and the multiplicative operators have 7, so a
// ParseBinary call starting at 0 accepts the whole table.
struct BinaryOpDef {
  std::string_view text;
  ExprOp op;
  int precedence;
};

// Two-character operators first, so "<<" is not read as "<".
constexpr BinaryOpDef kBinaryOps[] = {
    {"<<", ExprOp::Shl, 5},    {">>", ExprOp::Shr, 5},    {"&&", ExprOp::LogAnd, 1},
    {"||", ExprOp::LogOr, 0},  {"==", ExprOp::Eq, 4},     {"<=", ExprOp::Le, 4},
    {">=", ExprOp::Ge, 4},     {"!=", ExprOp::Ne, 4},     {"*", ExprOp::Mul, 7},
    {"/", ExprOp::Div, 7},     {"%", ExprOp::Mod, 7},     {"&", ExprOp::BitAnd, 3},
    {"|", ExprOp::BitOr, 2},   {"^", ExprOp::BitXor, 2},  {"<", ExprOp::Lt, 4},
    {">", ExprOp::Gt, 4},      {"+", ExprOp::Add, 6},     {"-", ExprOp::Sub, 6}};

struct WordOpDef {
  std::string_view word;
  ExprOp op;
  RelocKind relocKind;  // relocation kind when the operator is the root in object mode
};
// The SCN words share ExprOp::Section and differ just in relocKind, so that field alone tells them
// apart later. PAGE and BANK carry None: applied to an address that does not fold, they match no
// shape in MakeRelocation and end in 151.
constexpr WordOpDef kWordOps[] = {
    {"HIGH", ExprOp::High, RelocKind::High},             {"LOW", ExprOp::Low, RelocKind::Low},
    {"UPPER", ExprOp::Upper, RelocKind::Upper},          {"PAGE", ExprOp::Page, RelocKind::None},
    {"BANK", ExprOp::Bank, RelocKind::None},             {"SCNSTART_LOW", ExprOp::Section, RelocKind::Low},
    {"SCNSTART_HIGH", ExprOp::Section, RelocKind::High}, {"SCNSTART_UPPER", ExprOp::Section, RelocKind::Upper},
    {"SCNEND_LOW", ExprOp::Section, RelocKind::SectionEndLow},   {"SCNEND_HIGH", ExprOp::Section, RelocKind::SectionEndHigh},
    {"SCNEND_UPPER", ExprOp::Section, RelocKind::SectionEndUpper}, {"SCNSZ_LOW", ExprOp::Section, RelocKind::SectionSizeLow},
    {"SCNSZ_HIGH", ExprOp::Section, RelocKind::SectionSizeHigh},   {"SCNSZ_UPPER", ExprOp::Section, RelocKind::SectionSizeUpper}};

// Returns 99 for a character that is no digit at all; this lies above the largest base, 16, so
// Convert's test d >= base rejects it like a digit that is too large.
int DigitValue(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return 99;
}

const char* BaseName(int base) {
  switch (base) {
    case 2: return " in binary";
    case 8: return " in octal";
    case 16: return " in hexidecimal";
    default: return " in decimal";
  }
}

// Depends on the order of ExprOp: the unary operators are declared last, beginning with Neg. An
// operator added on the wrong side of Neg would be evaluated with the wrong operands.
bool IsUnary(ExprOp op) { return op >= ExprOp::Neg; }

}  // namespace

// One parse over a text; groups parse their inner text with a nested Parser.
class ExpressionEvaluator::Parser {
 public:
  Parser(ExpressionEvaluator& ev, std::string_view text) : ev_(ev), t_(text) {}

  // Whole text; -1 for an empty text or after an error.
  int ParseAll() {
    SkipBlanks();
    if (pos_ >= t_.size()) return -1;
    int root = ParseBinary(0, false);
    if (!ev_.ok_) return -1;
    SkipBlanks();
    if (pos_ < t_.size()) ReportTrailing();
    return ev_.ok_ ? root : -1;
  }

 private:
  void SkipBlanks() {
    while (pos_ < t_.size() && t_[pos_] == ' ') ++pos_;
  }
  // Reports just the first abandoning error; ok_ then stays false until the next Evaluate, and
  // callers seeing it return -1. Problems that leave a usable value go straight to diag_.Report
  // instead.
  void Fail(int number, std::string_view detail = {}) {
    if (ev_.ok_) ev_.diag_.Report(number, detail);
    ev_.ok_ = false;
  }
  // Returns an index, because push_back may move the nodes once the arena outgrows its reserved
  // space and pointers would dangle. Children are added before their parent.
  int Add(const ExprNode& n) {
    ev_.nodes_.push_back(n);
    return static_cast<int>(ev_.nodes_.size()) - 1;
  }

  // Binary operator at pos_ (operator position): its definition or null.
  const BinaryOpDef* PeekBinary() const {
    std::string_view rest = t_.substr(pos_);
    if (rest.empty()) return nullptr;
    for (const auto& def : kBinaryOps)
      if (def.text[0] == rest[0] && rest.substr(0, def.text.size()) == def.text) return &def;
    return nullptr;
  }

  // An operator read while minPrec > 0 binds tighter than one to its left;
  // its right operand then begins with exactly one primary.
  int ParseBinary(int minPrec, bool primaryFirst) {
    int lhs = primaryFirst ? ParsePrimary() : ParseUnary();
    while (ev_.ok_) {
      SkipBlanks();
      if (pos_ >= t_.size()) break;
      const BinaryOpDef* def = PeekBinary();
      if (!def) {
        ReportTrailing();
        return -1;
      }
      // A looser operator is left unread for a call further out, which joins it to the larger
      // operand.
      if (def->precedence < minPrec) break;
      pos_ += def->text.size();
      // Asking for one level more on the right groups equal operators from the left. In 10 - 3 - 2
      // the right side of the first minus needs level 7, stops at the second minus with 6 and
      // returns 3, so the result is 7 - 2 = 5.
      int rhs = ParseBinary(def->precedence + 1, minPrec > 0);
      if (!ev_.ok_) return -1;
      ExprNode n;
      n.op = def->op;
      n.left = lhs;
      n.right = rhs;
      lhs = Add(n);
    }
    return lhs;
  }

  // Something other than a binary operator stands where one must.
  void ReportTrailing() {
    unsigned char c = static_cast<unsigned char>(t_[pos_]);
    if (c == ')') return Fail(110);
    if (c == '~' || c == '!') return Fail(128);
    if (c == '(' || StartsOperand(c)) {
      std::size_t save = pos_;
      std::string_view word = ScanWordAt();
      pos_ = save;
      // An operator word after a complete operand, as in 3 HIGH 4, counts as a misplaced operator
      // and gets the same 128 as 3 ~4.
      if (!word.empty() && FindWordOp(word)) return Fail(128);
      // The stray operand is read first, so its own errors come before 112.
      if (c == '(')
        ParseGroup();
      else
        ParseOperand();
      // Fail drops this 112 if reading the operand has already abandoned the parse: 3 () yields
      // 124 alone, while 1 zz yields 113 and then 112, because an unknown symbol does not clear
      // ok_.
      return Fail(112);
    }
    Fail(108, std::string(1, char(c)));
  }

  bool StartsOperand(unsigned char c) const {
    return IsDigit(c) || c == '"' || c == '\'' || c == '$' || c == '\\' || IsIdentStart(c);
  }

  const WordOpDef* FindWordOp(std::string_view word) const {
    for (const auto& w : kWordOps)
      if (w.word.size() == word.size() && SameUpper(word, w.word)) return &w;
    return nullptr;
  }

  // Moves past the word. Without an identifier start the result is empty and pos_ is unchanged.
  // Callers that merely look ahead must restore pos_ themselves.
  std::string_view ScanWordAt() {
    std::size_t start = pos_;
    if (pos_ < t_.size() && IsIdentStart(static_cast<unsigned char>(t_[pos_]))) {
      ++pos_;
      while (pos_ < t_.size() && IsIdentChar(static_cast<unsigned char>(t_[pos_]))) ++pos_;
    }
    return t_.substr(start, pos_ - start);
  }

  int ParseUnary() {
    SkipBlanks();
    if (pos_ >= t_.size()) {
      Fail(128);
      return -1;
    }
    unsigned char c = static_cast<unsigned char>(t_[pos_]);
    ExprOp unary = ExprOp::Operand;
    RelocKind relocKind = RelocKind::None;
    if (c == '-' || c == '+') {
      // Last character or followed by a blank: a binary operator, out of place here.
      if (pos_ + 1 >= t_.size() || t_[pos_ + 1] == ' ') {
        Fail(128);
        return -1;
      }
      unary = c == '-' ? ExprOp::Neg : ExprOp::Plus;
      ++pos_;
    } else if (c == '~' || c == '!') {
      unary = c == '~' ? ExprOp::Not : ExprOp::LogNot;
      ++pos_;
    } else if (c == '(') {
      return ParseGroup();
    } else if (c == ')') {
      Fail(110);
      return -1;
    } else if (IsIdentStart(c) && !IsLiteralStart()) {
      // The word is read whole before the lookup, so a name that merely begins with LOW is not
      // taken for the operator. A word that is no operator is given back for ParseOperand to read.
      std::size_t save = pos_;
      const std::string_view word = ScanWordAt();
      if (const WordOpDef* w = FindWordOp(word)) {
        unary = w->op;
        relocKind = w->relocKind;
        // The operand of a section operator is a section name, and SectionNameMode tells
        // ParseSymbol to treat it so. Outside object mode 147 is reported, yet the parse continues
        // and EvaluateNode later gives 0.
        if (unary == ExprOp::Section) {
          if (!ev_.state_.ObjectMode) ev_.diag_.Report(147, w->word);
          ev_.state_.SectionNameMode = true;
        }
      } else {
        pos_ = save;
      }
    }
    if (unary != ExprOp::Operand) {
      int operand = ParsePrimary();
      // Cleared before the ok_ test, so the mode ends with this operand even when parsing it
      // fails.
      ev_.state_.SectionNameMode = false;
      if (!ev_.ok_) return -1;
      ExprNode n;
      n.op = unary;
      n.right = operand;
      n.relocKind = relocKind;
      return Add(n);
    }
    return ParseOperand();
  }

  // Whether a unary operator stands at pos_: a sign, "~", "!" or an
  // operator word.
  bool AtUnaryOperator() {
    const unsigned char c = static_cast<unsigned char>(t_[pos_]);
    if (c == '-' || c == '+' || c == '~' || c == '!') return true;
    if (!IsIdentStart(c) || IsLiteralStart()) return false;
    const std::size_t save = pos_;
    const bool word = FindWordOp(ScanWordAt()) != nullptr;
    pos_ = save;
    return word;
  }

  // One primary: a unary operator with its own primary, a parenthesised
  // group, a quoted constant, or one character and the identifier characters
  // after it (with a directly following quoted part, as in H'1F'); parsed as
  // an expression of its own.
  int ParsePrimary() {
    SkipBlanks();
    if (pos_ >= t_.size()) {
      Fail(128);
      return -1;
    }
    if (AtUnaryOperator()) return ParseUnary();
    // The extent of the primary is found from the text first, and then just that slice is parsed.
    // In 1 + 2 * HIGH 0x1234 * 2 the slice for HIGH ends after 0x1234, so the last * 2 applies to
    // 2 * 0x12 and the result is 73.
    const std::size_t start = pos_;
    std::size_t p = start;
    // A quote without a closing partner stretches the slice to the end of the text; QuotedContent
    // then reports it as 209.
    auto pastQuote = [&](std::size_t open) {
      std::size_t close = ClosingQuote(t_, open);
      return close >= t_.size() ? t_.size() : close + 1;
    };
    if (t_[p] == '(') {
      std::size_t close = MatchingParen(t_, p);
      p = close >= t_.size() ? t_.size() : close + 1;
    } else if (t_[p] == '"' || t_[p] == '\'') {
      p = pastQuote(p);
    } else {
      // The first character is taken whatever it is, so a prefix such as the dot of .10 stays with
      // its digits and the slice is not empty.
      ++p;
      while (p < t_.size() && IsIdentChar(static_cast<unsigned char>(t_[p]))) ++p;
      if (p < t_.size() && t_[p] == '\'') p = pastQuote(p);
    }
    pos_ = p;
    Parser sub(ev_, t_.substr(start, p - start));
    int root = sub.ParseAll();
    if (ev_.ok_ && root < 0) Fail(128);
    return ev_.ok_ ? root : -1;
  }

  int ParseGroup() {
    std::size_t close = MatchingParen(t_, pos_);
    if (close >= t_.size()) {
      Fail(109);
      return -1;
    }
    std::string_view inner = t_.substr(pos_ + 1, close - pos_ - 1);
    // Moved before the inner parse, so the caller resumes after the closing parenthesis. The
    // nested parser starts again at precedence 0, which is why (2 + 3) * 4 gives 20.
    pos_ = close + 1;
    Parser sub(ev_, inner);
    sub.SkipBlanks();
    if (sub.pos_ >= inner.size()) {
      Fail(124);
      return -1;
    }
    int root = sub.ParseAll();
    return ev_.ok_ ? root : -1;
  }

  // Quoted character constants and the quoted-number forms B'..' etc.
  bool IsLiteralStart() const {
    // The quote must follow directly: H'0A' is a number, while H followed by something else is
    // read as a word. O and Q both mean octal.
    if (pos_ + 1 >= t_.size() || t_[pos_ + 1] != '\'') return false;
    char u = UpperChar(t_[pos_]);
    return u == 'A' || u == 'B' || u == 'D' || u == 'H' || u == 'O' || u == 'Q';
  }

  // Unsigned arithmetic lets a long number wrap modulo 2^32: 4294967297 becomes 1. A digit too
  // large for the base is reported and skipped, so B'102' counts as binary 10, which is 2.
  std::int32_t Convert(std::string_view digits, int base) {
    std::uint32_t v = 0;
    for (unsigned char c : digits) {
      int d = DigitValue(c);
      if (d >= base) {
        ev_.diag_.Report(107, std::string(1, char(c)) + BaseName(base));
        continue;
      }
      v = v * static_cast<std::uint32_t>(base) + static_cast<std::uint32_t>(d);
    }
    return static_cast<std::int32_t>(v);
  }

  // Applies to numbers without a prefix or suffix. CurrentRadix 0 is decimal and 2 octal; other
  // values, 1 among them, are hexadecimal.
  int RadixBase() const {
    switch (ev_.state_.CurrentRadix) {
      case 0: return 10;
      case 2: return 8;
      default: return 16;
    }
  }

  // Content between the quote at pos_ and its closing quote; moves past it.
  std::string_view QuotedContent() {
    std::size_t open = pos_;
    std::size_t close = ClosingQuote(t_, open);
    std::string_view content;
    // Without a closing quote the rest of the text is the content, so 'A still gives 65 after the
    // 209.
    if (close >= t_.size()) {
      ev_.diag_.Report(209);
      content = t_.substr(open + 1);
      pos_ = t_.size();
    } else {
      content = t_.substr(open + 1, close - open - 1);
      pos_ = close + 1;
    }
    return content;
  }

  std::int32_t EscapeCharValue(unsigned char c) {
    switch (c) {
      case '"': case '\'': case '?': case '\\': return c;
      case '0': return 0;
      case 'a': case 'A': return 7;
      case 'b': case 'B': return 8;
      case 'f': case 'F': return 12;
      case 'n': case 'N': return 10;
      case 'r': case 'R': return 13;
      case 't': case 'T': return 9;
      case 'v': case 'V': return 11;
      default:
        ev_.diag_.Report(107, std::string(1, char(c)));
        return 0;
    }
  }

  // Takes one plain character or one escape. \101 reads up to three octal digits and \x41 up to
  // two hexadecimal ones; both give 65. Several plain characters are reported, yet the first is
  // used; empty content is reported and gives 0.
  std::int32_t CharConstant(std::string_view c) {
    if (!c.empty() && c[0] == '\\') {
      if (c.size() == 2) return EscapeCharValue(static_cast<unsigned char>(c[1]));
      if (c.size() > 2 && c[1] >= '0' && c[1] <= '7') return Convert(c.substr(1, 3), 8);
      if (c.size() > 2 && (c[1] == 'x' || c[1] == 'X')) return Convert(c.substr(2, 2), 16);
      ev_.diag_.Report(108, "\\");
      return 0;
    }
    if (c.size() != 1) ev_.diag_.Report(124, "expected single character");
    return c.empty() ? 0 : static_cast<unsigned char>(c[0]);
  }

  int Operand(std::int32_t value, int type = 47) {
    ExprNode n;
    n.value = value;
    n.type = type;
    return Add(n);
  }

  std::string_view HexRun() {
    std::size_t start = pos_;
    while (pos_ < t_.size() && IsHexRunChar(static_cast<unsigned char>(t_[pos_]))) ++pos_;
    return t_.substr(start, pos_ - start);
  }

  int ParseNumber() {
    if (pos_ + 2 < t_.size() && (t_[pos_ + 1] == 'x' || t_[pos_ + 1] == 'X')) {
      pos_ += 2;
      return Operand(Convert(HexRun(), 16));
    }
    std::string_view run = HexRun();
    char next = pos_ < t_.size() ? t_[pos_] : '\0';
    if (next == 'H' || next == 'h') {
      ++pos_;
      return Operand(Convert(run, 16));
    }
    if (next == 'O' || next == 'o' || next == 'Q' || next == 'q') {
      ++pos_;
      return Operand(Convert(run, 8));
    }
    // B and D are hexadecimal digits as well as suffixes, so the run may already contain the
    // suffix. Under hexadecimal radix they stay digits: 101B is 0x101B there, but 5 under the
    // other radices.
    char last = run.back();
    bool hexRadix = ev_.state_.CurrentRadix == 1;
    if ((last == 'B' || last == 'b') && !hexRadix) return Operand(Convert(run.substr(0, run.size() - 1), 2));
    if ((last == 'D' || last == 'd') && !hexRadix) return Operand(Convert(run.substr(0, run.size() - 1), 10));
    return Operand(Convert(run, RadixBase()));
  }

  int ParseSymbol() {
    std::string_view stored = ScanWordAt();
    std::string sectionName;
    // The parameter to the calls below is a view into sectionName, so that string must live as
    // long as the method. The dotted name has to be defined before the lookup.
    if (ev_.state_.SectionNameMode) {
      if (!ev_.symbols_.IsLegalSymbolName(stored, true)) ev_.diag_.Report(162, stored);
      sectionName = "." + std::string(stored);
      ev_.symbols_.DefineSymbol(sectionName, sym::kExternal, 0);
      stored = sectionName;
    }
    SymbolNode* node = ev_.symbols_.FindSymbol(stored);
    // Recorded before the lookup result is examined, so an unknown name is referenced too. Its
    // value then counts as 0 and the parse goes on.
    ev_.streams_.Reference(stored, ReferenceKind::Use);
    std::int32_t value = 0;
    int type = sym::kAbsent;
    if (node) {
      value = node->value;
      type = node->type;
    } else {
      ev_.diag_.Report(113, stored);
    }
    if (!(type == sym::kLabel || type == sym::kConstant || (type >= 137 && type <= 142)))
      ev_.diag_.Report(225, stored);
    return SymbolOperand(value, type, node);
  }

  // Copies what later stages need from the symbol's entry: Fold compares sections, and
  // MakeRelocation passes on objectIndex. Without an entry both stay -1.
  int SymbolOperand(std::int32_t value, int type, const SymbolNode* node) {
    ExprNode n;
    n.value = value;
    n.type = type;
    n.named = true;
    if (node) {
      n.section = node->section;
      n.objectIndex = node->objectIndex;
    }
    return Add(n);
  }

  int ParseOperand() {
    unsigned char c = static_cast<unsigned char>(t_[pos_]);
    if (IsDigit(c)) return ParseNumber();
    if (c == '"' || c == '\'') return Operand(CharConstant(QuotedContent()));
    if (IsLiteralStart()) {
      char u = UpperChar(t_[pos_]);
      ++pos_;
      std::string_view content = QuotedContent();
      switch (u) {
        case 'A': return Operand(CharConstant(content));
        case 'B': return Operand(Convert(content, 2));
        case 'D': return Operand(Convert(content, 10));
        case 'H': return Operand(Convert(content, 16));
        default: return Operand(Convert(content, 8));
      }
    }
    // While a section name is expected, a leading dot is not a decimal prefix and falls through to
    // the later cases.
    if (c == '.' && !ev_.state_.SectionNameMode) {
      ++pos_;
      std::string_view run = HexRun();
      if (run.empty()) {
        ev_.diag_.Report(107);
        return Operand(0);
      }
      return Operand(Convert(run, 10));
    }
    if (c == '\\') {
      ++pos_;
      std::string_view run = HexRun();
      if (run.empty()) {
        ev_.diag_.Report(107);
        return Operand(0);
      }
      return Operand(Convert(run, 8));
    }
    if (c == '$') {
      ++pos_;
      std::uint32_t lc = ev_.state_.LocationCounter;
      // With AddressUnit 1 the counter is halved, so 0x20 gives 0x10; other units take it
      // unchanged.
      const std::int32_t value = static_cast<std::int32_t>(ev_.state_.AddressUnit == 1 ? lc >> 1 : lc);
      if (!ev_.state_.ObjectMode) return Operand(value);
      if (ev_.state_.CurrentSection == 0) {
        ev_.diag_.Report(150);
        return Operand(value);
      }
      // In object mode "$" is a label of the open section.
      std::string name = "_" + ev_.context_.SectionName() + "_" + HexWord(static_cast<std::uint32_t>(value) & 0xFFFF);
      ev_.symbols_.DefineSymbol(name, sym::kLabel, value);
      name.resize(std::min(name.size(), kNameLimit));
      return SymbolOperand(value, sym::kLabel, ev_.symbols_.FindSymbolExact(name));
    }
    if (IsIdentStart(c)) return ParseSymbol();
    // An operator where a value must stand, as in * 3, is a missing argument; a character with no
    // meaning here, such as =, is illegal.
    if (PeekBinary() || c == '(') {
      Fail(128);
      return -1;
    }
    Fail(108, std::string(1, char(c)));
    return -1;
  }

  ExpressionEvaluator& ev_;
  // A view into the caller's text, which must outlive the parse. Nested parsers hold slices of the
  // same buffer.
  std::string_view t_;
  std::size_t pos_ = 0;
};

ExpressionEvaluator::ExpressionEvaluator(AssemblerState& state, SymbolTable& symbols, Diagnostics& diag,
                                         const EvalContext& context, OutputStreamer& streams)
    : state_(state), symbols_(symbols), diag_(diag), context_(context), streams_(streams) {
  nodes_.reserve(64);
}

std::int32_t ExpressionEvaluator::Evaluate(std::string_view text, bool relocationAllowed) {
  // Reset first, so the flag describes this expression and not an earlier one; MakeRelocation may
  // set it again.
  state_.RelocRecorded = false;
  ok_ = true;
  nodes_.clear();
  Parser parser(*this, text);
  int root = parser.ParseAll();
  state_.SectionNameMode = false;
  if (!ok_ || root < 0) return 0;
  if (!state_.ObjectMode) return EvaluateNode(root);
  Fold(root);
  if (IsConstant(root)) return nodes_[root].value;
  // A relocatable expression returns 0, and RelocRecorded tells whether a relocation was passed
  // on. Reporting 151 leaves ok_ true, so LastOk does not reveal it.
  if (relocationAllowed)
    MakeRelocation(root);
  else
    diag_.Report(151);
  return 0;
}

// A missing child, index -1, counts as constant, so Fold can use one test for unary and binary
// nodes. An operator node does not count until Fold has replaced it by a value.
bool ExpressionEvaluator::IsConstant(int index) const {
  if (index < 0) return true;
  const ExprNode& n = nodes_[index];
  if (n.op != ExprOp::Operand) return false;
  return !(n.named && (n.type == sym::kLabel || (n.type >= sym::kExternal && n.type <= sym::kSection)));
}

// Label differences of one section and constant subtrees become constants.
void ExpressionEvaluator::Fold(int index) {
  if (index < 0) return;
  ExprNode& n = nodes_[index];
  if (n.op == ExprOp::Operand) {
    if (IsConstant(index)) {
      n.named = false;
      n.type = sym::kConstant;
    }
    return;
  }
  // Children come first, so inner constants are plain operands when the parent is checked. No
  // nodes are added during folding, so references into nodes_ survive the recursion.
  Fold(n.left);
  Fold(n.right);
  ExprNode& m = nodes_[index];
  if (m.op == ExprOp::Sub && m.left >= 0 && m.right >= 0) {
    const ExprNode& l = nodes_[m.left];
    const ExprNode& r = nodes_[m.right];
    if (l.op == ExprOp::Operand && r.op == ExprOp::Operand && l.named && r.named && l.type == sym::kLabel &&
        r.type == sym::kLabel && l.section == r.section) {
      // The section's base cancels out: labels at 0x30 and 0x10 give 0x20 wherever the section is
      // placed.
      const std::int32_t diff = static_cast<std::int32_t>(static_cast<std::uint32_t>(l.value) - static_cast<std::uint32_t>(r.value));
      m = ExprNode{};
      m.value = diff;
      return;
    }
  }
  // Section nodes stay as they are, because EvaluateNode would turn them into 0 and their
  // relocKind would be lost.
  if (m.op != ExprOp::Section && IsConstant(m.left) && IsConstant(m.right)) {
    const std::int32_t value = EvaluateNode(index);
    nodes_[index] = ExprNode{};
    nodes_[index].value = value;
  }
}

// Strips a root operator that has a relocation kind, then accepts a symbol, +symbol, symbol +
// constant, constant + symbol or symbol - constant. HIGH (label + 2) sets PendingReloc to High and
// passes the label with offset 2. Without such a root operator PendingReloc keeps its earlier
// value.
void ExpressionEvaluator::MakeRelocation(int root) {
  int at = root;
  const ExprNode& top = nodes_[root];
  if (top.relocKind != RelocKind::None && IsUnary(top.op)) {
    state_.PendingReloc = top.relocKind;
    at = top.right;
  }
  bool shaped = false;
  std::int32_t symbol = 0, offset = 0;
  const ExprNode& n = nodes_[at];
  auto isOperand = [&](int i) { return i >= 0 && nodes_[i].op == ExprOp::Operand; };
  if (n.op == ExprOp::Operand) {
    symbol = n.objectIndex;
    shaped = true;
  } else if (n.op == ExprOp::Add && isOperand(n.left) && isOperand(n.right)) {
    if (IsConstant(n.left)) {
      symbol = nodes_[n.right].objectIndex;
      offset = nodes_[n.left].value;
      shaped = true;
    } else if (IsConstant(n.right)) {
      symbol = nodes_[n.left].objectIndex;
      offset = nodes_[n.right].value;
      shaped = true;
    }
  } else if (n.op == ExprOp::Sub && isOperand(n.left) && isOperand(n.right) && IsConstant(n.right)) {
    symbol = nodes_[n.left].objectIndex;
    offset = static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(nodes_[n.right].value));
    shaped = true;
  } else if (n.op == ExprOp::Plus && isOperand(n.right)) {
    symbol = nodes_[n.right].objectIndex;
    shaped = true;
  }
  // The streamer is not called for an unsupported shape, and its refusal of a supported one ends
  // in the same 151.
  state_.RelocRecorded = shaped && streams_.Relocation(symbol, static_cast<std::int16_t>(offset));
  if (!state_.RelocRecorded) diag_.Report(151);
}

std::int32_t ExpressionEvaluator::EvaluateNode(int index) {
  const ExprNode n = nodes_[index];
  if (n.op == ExprOp::Operand) return n.value;
  if (IsUnary(n.op)) {
    std::uint32_t v = static_cast<std::uint32_t>(EvaluateNode(n.right));
    switch (n.op) {
      // Subtracting from unsigned zero also works for INT32_MIN, whose signed negation would
      // overflow.
      case ExprOp::Neg: return static_cast<std::int32_t>(0u - v);
      case ExprOp::Plus: return static_cast<std::int32_t>(v);
      case ExprOp::Not: return static_cast<std::int32_t>(~v);
      case ExprOp::LogNot: return v == 0 ? 1 : 0;
      case ExprOp::Low: return static_cast<std::int32_t>(v & 0xFF);
      case ExprOp::Upper: return static_cast<std::int32_t>((v >> 16) & 0xFF);
      case ExprOp::High: case ExprOp::Page: case ExprOp::Bank:
        // The result is bits 8 to 15, and the message says that higher bits were dropped: 0x12345
        // shifts to 0x123, which is above 255, and yields 0x23.
        if ((v >> 8) > 255) diag_.Report(311);
        return static_cast<std::int32_t>((v >> 8) & 0xFF);
      default: return 0;  // section operators have no absolute value
    }
  }
  switch (n.op) {
    case ExprOp::LogAnd:
      // A zero on the left returns before the right side is evaluated; outside object mode 0 &&
      // 1/0 therefore gives 0 without 114.
      if (EvaluateNode(n.left) == 0) return 0;
      return EvaluateNode(n.right) != 0 ? 1 : 0;
    case ExprOp::LogOr:
      if (EvaluateNode(n.left) != 0) return 1;
      return EvaluateNode(n.right) != 0 ? 1 : 0;
    case ExprOp::Div: case ExprOp::Mod: {
      // The divisor is evaluated first; when it is 0, the left side is skipped and the result is
      // 0.
      std::int32_t r = EvaluateNode(n.right);
      if (r == 0) {
        diag_.Report(114);
        return 0;
      }
      std::int32_t l = EvaluateNode(n.left);
      // The true quotient, 2147483648, does not fit and the signed division would be undefined in
      // C++, so the quotient wraps to INT32_MIN and the remainder is 0.
      if (l == INT32_MIN && r == -1) return n.op == ExprOp::Div ? INT32_MIN : 0;
      return n.op == ExprOp::Div ? l / r : l % r;
    }
    case ExprOp::Shl: case ExprOp::Shr: {
      std::int32_t count = EvaluateNode(n.right);
      std::uint32_t l = static_cast<std::uint32_t>(EvaluateNode(n.left));
      bool left = n.op == ExprOp::Shl;
      std::uint32_t c = static_cast<std::uint32_t>(count);
      // A negative count shifts the other way by its magnitude: 8 << -2 becomes 8 >> 2 = 2.
      if (count < 0) {
        left = !left;
        c = 0u - c;
      }
      // Counts are taken modulo 32, since C++ leaves a shift by 32 or more undefined; 1 << 33
      // gives 2. Right shifts bring in zeros because l is unsigned, so -1 >> 28 is 15.
      c &= 31;
      return static_cast<std::int32_t>(left ? l << c : l >> c);
    }
    default: break;
  }
  // Both forms are kept: unsigned values wrap without overflow, while comparisons need the signed
  // ones so that -1 < 0 holds.
  std::int32_t ls = EvaluateNode(n.left);
  std::int32_t rs = EvaluateNode(n.right);
  std::uint32_t l = static_cast<std::uint32_t>(ls), r = static_cast<std::uint32_t>(rs);
  switch (n.op) {
    case ExprOp::Mul: return static_cast<std::int32_t>(l * r);
    case ExprOp::Add: return static_cast<std::int32_t>(l + r);
    case ExprOp::Sub: return static_cast<std::int32_t>(l - r);
    case ExprOp::BitAnd: return static_cast<std::int32_t>(l & r);
    case ExprOp::BitOr: return static_cast<std::int32_t>(l | r);
    case ExprOp::BitXor: return static_cast<std::int32_t>(l ^ r);
    case ExprOp::Lt: return ls < rs;
    case ExprOp::Gt: return ls > rs;
    case ExprOp::Le: return ls <= rs;
    case ExprOp::Ge: return ls >= rs;
    case ExprOp::Eq: return ls == rs;
    case ExprOp::Ne: return ls != rs;
    default: return 0;
  }
}

}  // namespace halvoren
