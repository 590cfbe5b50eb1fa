#include "veldrano/compiler/core/line_tokenizers.h"

#include <gtest/gtest.h>

#include <vector>

#include "veldrano/base/token_literal.h"

using namespace veldrano::compiler;

namespace {
std::vector<std::string> Words(const LineTokenList& t) {
  std::vector<std::string> w;
  for (const auto& s : t)
    if (!s.empty()) w.push_back(s);
  return w;
}
using W = std::vector<std::string>;
}  // namespace

TEST(SplitLine, Cases) {
  struct Case { std::string line; W tokens; };
  const Case cases[] = {
      {"  FOR I = 1 TO 10  ", {"FOR", "I", "=", "1", "TO", "10"}},
      {" \t ", {}},
      {"x=5", {"x=5"}},
      {"A,B C", {"A,B", "C"}},
      {"GOSUB a,b", {"GOSUB", "a", "b"}},
      {"PRINT a,,b", {"PRINT", "a", "b"}},
      {"PRINT a,", {"PRINT", "a"}},
      {"LCD \"a, b\" , c", {"LCD", "\"a, b\"", "c"}},
      {"PRINT x\"y z\"", {"PRINT", "x\"y", "z\""}},
      {"PRINT \"ab\"cd ef", {"PRINT", "\"ab\"", "cd", "ef"}},
      {"PRINT \"\"", {"PRINT", "\"\""}},
      {"PRINT \"abc, def", {"PRINT", "\"abc  def"}},
      {"x(1) = y(2)", {"x(1)", "=", "y(2)"}},
      {"'note this", {"'note", "this"}},
      {"a\tb", {"a", "b"}},
      // A comment after the first word ends the statement, wherever it stands.
      {"va = .5 ' five", {"va", "=", ".5"}},
      {"va = .5 'note", {"va", "=", ".5"}},
      {"DO ' the loop", {"DO"}},
      {"IF va = .3 THEN ' test", {"IF", "va", "=", ".3", "THEN"}},
      {"READ 0, va 'note, more", {"READ", "0", "va"}},
      {"PRINT \"it's\" & va ' \"q\" x", {"PRINT", "\"it's\"", "&", "va"}},
      {"DECASC va g1 g2 g3 ' like this", {"DECASC", "va", "g1", "g2", "g3"}},
      // Quoted constants are no comments.
      {"letter = 'A' ' a letter", {"letter", "=", "'A'"}},
      {"x = b'101' 'bits", {"x", "=", "b'101'"}},
      {"x = ''' 'quote", {"x", "=", "'''"}},
      {"x = '' ' empty", {"x", "=", "''"}},
      // A quote glued to a word begins a comment; one of b'...' does not.
      {"INC n'two", {"INC", "n"}},
      {"x = .65'A", {"x", "=", ".65"}},
      {"RETURN'back", {"RETURN"}},
      {"END SUB'end", {"END", "SUB"}},
      {"DIM n AS BYTE'count, more", {"DIM", "n", "AS", "BYTE"}},
      {"x = B'11'x", {"x", "=", "B'11'x"}},
      {"done:'end", {"done:"}},
      // A label's colon ends the first word; one in an operand stays in it.
      {"lbl:x = .5", {"lbl:", "x", "=", ".5"}},
      {"lbl:INC x ' one", {"lbl:", "INC", "x"}},
      {"a-b:x", {"a-b:", "x"}},
      {"lbl::", {"lbl:", ":"}},
      {"x=':'", {"x=':'"}},
      {"x=\"a:b\"", {"x=\"a:b\""}},
      {"x = ':' ' colon", {"x", "=", "':'"}},
      {"PRINT \"a:b\", ':'", {"PRINT", "\"a:b\"", "':'"}},
      // A blank, comma, quote or ampersand between quotes is one character.
      {"USART SEND \"A\" & ' ' & \"B\"", {"USART", "SEND", "\"A\"", "&", "' '", "&", "\"B\""}},
      {"USART SEND ',' & \"C\"", {"USART", "SEND", "','", "&", "\"C\""}},
      {"USART SEND '\"' & \"e,f\"", {"USART", "SEND", "'\"'", "&", "\"e,f\""}},
      {"PRINT \"don't\" & ' ' & v", {"PRINT", "\"don't\"", "&", "' '", "&", "v"}},
      {"USART SEND '&' & ''' & ','", {"USART", "SEND", "'&'", "&", "'''", "&", "','"}},
      {"POKE 0x20, ','", {"POKE", "0x20", "','"}},
      {"x = arr(' ')", {"x", "=", "arr(' ')"}},
      {"c = ' ' ' a blank", {"c", "=", "' '"}},
      // Two or three characters may hold them where a value has to follow;
      // after a value the same quotes begin a comment.
      {"wv = 'A,'", {"wv", "=", "'A,'"}},
      {"IF wv < '\"q' THEN", {"IF", "wv", "<", "'\"q'", "THEN"}},
      {"FOR wv = .1 TO 'A '", {"FOR", "wv", "=", ".1", "TO", "'A '"}},
      {"CASE IS = ' ,' ' note", {"CASE", "IS", "=", "' ,'"}},
      {"lv = lz + 'A,\"'", {"lv", "=", "lz", "+", "'A,\"'"}},
      {"x = .1 'a b'", {"x", "=", ".1"}},
      {"x = y 'a,'", {"x", "=", "y"}},
      // The same after the statement's first word and after a list's comma.
      {"PRINT 'A '", {"PRINT", "'A '"}},
      {"PRINT bv, 'A,'", {"PRINT", "bv", "'A,'"}},
      {"USART SEND \"x\", 'A '\t' note", {"USART", "SEND", "\"x\"", "'A '"}},
      {"POKE 'A,', ', '", {"POKE", "'A,'", "', '"}},
      {"IF ' A' = wv THEN", {"IF", "' A'", "=", "wv", "THEN"}},
      {"PRINT bv 'a, b'", {"PRINT", "bv"}},
      // A word that looks like a constant stays one: the statement decides.
      {"INC n 'one'", {"INC", "n", "'one'"}},
  };
  for (const auto& c : cases) {
    std::string line = c.line;
    LineTokenList t(kLineTokenCount, "stale");
    SplitLine(line, t);
    EXPECT_EQ(Words(t), c.tokens) << "line: [" << c.line << "]";
  }
}

TEST(SplitLine, StoresTrimmedLineAndKeepsFirst31Words) {
  std::string line = "\tFOR I = 1 TO 10  ";
  LineTokenList t;
  SplitLine(line, t);
  EXPECT_EQ(line, "FOR I = 1 TO 10");
  std::string many;
  for (int i = 0; i < 32; ++i) many += "w" + std::to_string(i) + " ";
  SplitLine(many, t);
  EXPECT_EQ(t[30], "w30");
  EXPECT_EQ(Words(t).size(), 31u);
  std::string quoted = "PRINT \"a\tb\"";
  SplitLine(quoted, t);
  EXPECT_EQ(t[1], "\"a    b\"");
}

TEST(SplitLineOperators, Cases) {
  struct Case { std::string line; W tokens; };
  const Case cases[] = {
      {"x=a+1", {"x", "=", "a", "+", "1"}},
      {"a=<b", {"a", "<=", "b"}},
      {"a><b", {"a", "<>", "b"}},
      {"a=>b", {"a", ">=", "b"}},
      {"a<>=b", {"a", ">=", "b"}},
      {"a**2", {"a", "**", "2"}},
      {"a***b", {"a", "**", "*", "b"}},
      {"a==b", {"a", "=", "=", "b"}},
      {"x/2", {"x/2"}},
      {"y=3.5", {"y", "=", "3.5"}},
      {"PRINT \"a=b\"", {"PRINT", "\"a=b\""}},
      {"x\"y\"", {"x", "\"y\""}},
      {"PRINT \"abc", {"PRINT", "\"abc"}},
      {"a   b", {"a", "b"}},
  };
  for (const auto& c : cases) {
    std::string line = c.line;
    LineTokenList t;
    SplitLineOperators(line, t);
    EXPECT_EQ(Words(t), c.tokens) << "line: [" << c.line << "]";
  }
}

TEST(SplitLineOperators, MoreThan31TokensKeepsFirst31AndEmptyListHasNoOperators) {
  std::string line;
  for (int i = 0; i < 20; ++i) line += "a+";
  LineTokenList t;
  EXPECT_FALSE(SplitLineOperators(line, t));
  EXPECT_EQ(Words(t).size(), 31u);
  EXPECT_EQ(t[30], "a");
  // Exactly 31 words, whatever ends the last one, are the whole line.
  for (const std::string& last : {std::string("a"), std::string("+"), std::string("\"q r\"")}) {
    std::string full;
    for (int i = 0; i < 30; ++i) full += "b ";
    full += last + "  ";
    EXPECT_TRUE(SplitLineOperators(full, t)) << last;
    EXPECT_EQ(t[30], last);
    EXPECT_FALSE(SplitLineOperators(full += " c", t)) << last;
  }
  std::string plain = "x=a+1";
  SplitLineOperators(plain, t, "");
  EXPECT_EQ(Words(t), W{"x=a+1"});
}

TEST(TokenizeStatementLine, TabIsAnOrdinaryCharacterAndTheLineStays) {
  const std::string line = "PRINT\ta, \"x, y\" ,b";
  LineTokenList t;
  TokenizeStatementLine(line, t);
  // Commas are replaced only after the first word.
  EXPECT_EQ(Words(t), (W{"PRINT\ta,", "\"x, y\"", "b"}));
  EXPECT_EQ(t.size(), static_cast<std::size_t>(kLineTokenCount));
}

TEST(SplitAsmStatement, ACommentEndsTheStatementButNoQuoteOfAConstantOrText) {
  struct Case {
    std::string text;
    std::string mnemonic, operands;
  };
  for (const Case& k : std::vector<Case>{
           {"movlw 0x20 ' RP0", "movlw", "0x20"},
           {"movlw 0x20 'note", "movlw", "0x20"},
           {"nop ' wait", "", "nop"},
           {"nop", "", "nop"},
           {"movlw 'A' ' a letter", "movlw", "'A'"},
           {"movlw 'A'+1", "movlw", "'A'+1"},
           {"movlw '\\n' ' new line", "movlw", "'\\n'"},
           {"movlw b'101' ' five", "movlw", "b'101'"},
           {"dt \"it ' s\" ' text", "dt", "\"it ' s\""},
           {"movwf PORTB ; the assembler's", "movwf", "PORTB ; the assembler's"},
           // A quote glued to the operand begins a comment as on any line.
           {"goto $-1'again", "goto", "$-1"},
           {"movlw 3'three", "movlw", "3"},
           {"movlw 'A''letter", "movlw", "'A'"},
           {"movlw b'101''five", "movlw", "b'101'"},
           {"movlw D'10'+H'0A'", "movlw", "D'10'+H'0A'"},
           {"movlw A'x'", "movlw", "A'x'"},
           {"movlw 'x'+'\\''", "movlw", "'x'+'\\''"},
           {"movlw\t3 ' c", "movlw", "3"},
           {"movlw\t'A'\t' c", "movlw", "'A'"},
           {"nop 'ok'", "", "nop"},
       }) {
    LineTokenList t(kLineTokenCount);
    SplitAsmStatement(k.text, t);
    EXPECT_EQ(t[1], k.mnemonic) << k.text;
    EXPECT_EQ(t[2], k.operands) << k.text;
  }
}

TEST(TabsAsBlanks, EveryTabOutsideATextIsABlank) {
  EXPECT_EQ(TabsAsBlanks("\tINC\tva\t' note"), " INC va ' note");
  EXPECT_EQ(TabsAsBlanks("PRINT\t\"a\tb\"\t& v"), "PRINT \"a\tb\" & v");
  EXPECT_EQ(TabsAsBlanks(""), "");
}

// Every token place reads a character constant by one rule: as the first
// token's index, an operand, after an operator, an item of a list, in a DIM
// line (tabs outside it are blanks); each is one token of one value.
TEST(SplitLine, CharacterConstantsInEveryPlace) {
  struct Constant { std::string text; int64_t value; };
  const Constant constants[] = {{"' '", 32}, {"'''", 39}, {"','", 44}, {"'\\'", 92}, {"'&'", 38},
                                {"'\t'", 9}, {"'ABC'", 0x414243}};
  for (const Constant& k : constants) {
    SCOPED_TRACE(k.text);
    const std::string& c = k.text;
    struct Place { std::string line; W tokens; };
    const Place places[] = {
        {"t(" + c + ") = .5", {"t(" + c + ")", "=", ".5"}},
        {"x = " + c, {"x", "=", c}},
        {"x = y+" + c, {"x", "=", "y+" + c}},
        {"USART SEND " + c + "," + c + ", x", {"USART", "SEND", c, c, "x"}},
        {"DIM\tt(" + c + ")\tAS BYTE", {"DIM", "t(" + c + ")", "AS", "BYTE"}},
    };
    for (const Place& p : places) {
      std::string line = p.line;
      LineTokenList tokens;
      SplitLine(line, tokens);
      EXPECT_EQ(Words(tokens), p.tokens) << p.line;
    }
    EXPECT_EQ(veldrano::ReadLiteral(c).Number(), k.value);
  }
  // Four characters are one token that is no constant where a value has to
  // follow; elsewhere the quote begins a comment.
  std::string line = "lv = 'ABCD'";
  LineTokenList tokens;
  SplitLine(line, tokens);
  EXPECT_EQ(Words(tokens), (W{"lv", "=", "'ABCD'"}));
  EXPECT_EQ(veldrano::ReadLiteral("'ABCD'").form, veldrano::LiteralForm::Malformed);
  // After a word that a value follows, too; after an operand or a word that
  // takes none, the quote begins a comment.
  const std::pair<std::string, W> places[] = {
      {"x = .1 'note'", {"x", "=", ".1"}},
      {"PRINT 'ABCD'", {"PRINT", "'ABCD'"}},
      {"FOR x = .1 to\t'ABCD'", {"FOR", "x", "=", ".1", "to", "'ABCD'"}},
      {"POKE 'ABCD', .5", {"POKE", "'ABCD'", ".5"}},
      {"USART SEND 'ABCD'", {"USART", "SEND", "'ABCD'"}},
      {"INC x 'note'", {"INC", "x"}},
      {"DO 'again'", {"DO"}},
      {"RETURN 'done'", {"RETURN"}},
  };
  for (const auto& [text, words] : places) {
    line = text;
    SplitLine(line, tokens);
    EXPECT_EQ(Words(tokens), words) << text;
  }
}
