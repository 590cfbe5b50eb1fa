/*
 * Checks the text table through its public look-ups and, for the row order, directly. The wording
 * depends on environment variables, so tests that call LoadText without a language first fix those
 * variables with ScopedEnv; the others pass the language. Some checks guard the shape of a text
 * rather than its words, because other code takes texts apart by position or by their first word.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "veldrano/project/texts/text_table.h"
#include "veldrano/project/texts/text_table_data.h"

namespace veldrano {
namespace {

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
 public:
  // Keeps the name as a pointer, so it must outlive the object; the string literals used here do.
  // The old value is copied before setenv, which may invalidate what getenv returned.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    const char* old = std::getenv(name);
    if (old != nullptr) old_ = old;
    had_ = old != nullptr;
    if (value != nullptr) ::setenv(name, value, 1);
    else ::unsetenv(name);
  }
  ~ScopedEnv() {
    // had_ separates a variable that was unset from one that was set but empty, so each is
    // restored as it was.
    if (had_) ::setenv(name_, old_.c_str(), 1);
    else ::unsetenv(name_);
  }

 private:
  const char* name_;
  std::string old_;
  bool had_ = false;
};

TEST(TextTable, PlusHundredAndBlanksAreKept) {
  // Without this the English wording expected below would depend on the locale of the machine
  // running the test.
  ScopedEnv lang("VELDRANO_LANG", "en_US");
  EXPECT_EQ(LoadTextPlus100(36), LoadText(136));
  EXPECT_EQ(LoadTextPlus100(36), "To specify Device");
  EXPECT_EQ(LoadTextPlus100(35.4), LoadText(135)) << "the sum is rounded to a whole number";
  EXPECT_EQ(LoadText(1), " Attention frequency Oscillator Hz not planned");
  EXPECT_EQ(LoadText(524).back(), ' ');
  EXPECT_EQ(LoadText(6), "  Variable not defined");
  EXPECT_EQ(LoadText(37), " Condition for \"IF\" non valid ");
  EXPECT_EQ(LoadText(17), "Total errors = ");
  EXPECT_EQ(LoadText(259) + LoadText(260), "Veldrano Pro 4.");
  EXPECT_EQ(LoadText(300), "Dim (Variable) As (Bit/Byte/Word/Long/Port-\xC1.-B-C-D-etc..) (0/7)");
}

TEST(TextTable, LanguageFollowsTheLocale) {
  // These three variables take precedence over LANG, so they are removed for the whole test.
  ScopedEnv override("VELDRANO_LANG", nullptr);
  ScopedEnv all("LC_ALL", nullptr);
  ScopedEnv messages("LC_MESSAGES", nullptr);
  const struct {
    const char* lang;
    const char* text98;
  } kCases[] = {{"it_CH.UTF-8", "Device non supportato"}, {"it_IT", "Device non supportato"},
                {"it", "Device non supportato"},         {"en_GB.UTF-8", "Device not supported"},
                {"de_CH", "Device not supported"},       {"C", "Device not supported"},
                {"italic", "Device not supported"}};
  for (const auto& c : kCases) {
    ScopedEnv lang("LANG", c.lang);
    EXPECT_EQ(LoadText(98), c.text98) << c.lang;
  }
  ScopedEnv lang("LANG", "it_IT");
  EXPECT_EQ(LoadText(149), "Pausa");
  EXPECT_EQ(LoadText(500), "Device ?");
  EXPECT_EQ(LoadText(41), " Generic error not managed") << "numbers without Italian wording use the English text";
  {
    // Lives only in this block; afterwards VELDRANO_LANG is unset again and LANG decides.
    ScopedEnv forced("VELDRANO_LANG", "en");
    EXPECT_EQ(LoadText(98), "Device not supported") << "VELDRANO_LANG overrides the locale";
  }
  ScopedEnv forcedItalian("VELDRANO_LANG", "it");
  // LANG now says English, yet the Italian text is expected because VELDRANO_LANG is asked first.
  ScopedEnv english("LANG", "en_US");
  EXPECT_EQ(LoadText(524).substr(0, 30), "Attenzione: l'utilizzo di inte");
  EXPECT_NE(LoadText(524).find("pu\xF2 comportare"), std::string::npos) << "Windows-1252 bytes";
}

TEST(TextTable, EveryUsedNumberHasATextAndOthersFail) {
  auto range = [](int from, int to) {
    std::vector<int> v;
    for (int n = from; n <= to; ++n) v.push_back(n);
    return v;
  };
  std::vector<int> used;
  for (auto part : {range(1, 99), range(100, 132), range(133, 139), std::vector<int>{141}, range(146, 150),
                    range(200, 252), std::vector<int>{259, 260}, range(300, 399), range(500, 525)})
    used.insert(used.end(), part.begin(), part.end());
  for (int n : used) {
    EXPECT_TRUE(HasText(n)) << n;
    EXPECT_FALSE(LoadText(n, TextLanguage::English).empty()) << n;
    EXPECT_FALSE(LoadText(n, TextLanguage::Italian).empty()) << n;
  }
  // Mostly the numbers next to the used ranges, where a row too many would show first, plus zero
  // and a negative number.
  for (int n : {0, 140, 142, 145, 253, 258, 261, 299, 400, 499, 526, -1}) {
    EXPECT_FALSE(HasText(n)) << n;
    EXPECT_THROW(LoadText(n), MissingTextError) << n;
  }
  // 40 + 100 leads to 140, one of the gaps.
  EXPECT_THROW(LoadTextPlus100(40), MissingTextError);
  // Looks only at the number carried by the exception; that 140 throws has been established in the
  // loop above.
  try {
    LoadText(140);
  } catch (const MissingTextError& e) {
    EXPECT_EQ(e.number(), 140);
  }
  for (int n : {247, 252, 313, 314, 315, 358, 399}) EXPECT_EQ(LoadText(n, TextLanguage::English), "*") << n;
  for (std::size_t i = 1; i < kTextTableSize; ++i)
    EXPECT_LT(kTextTable[i - 1].number, kTextTable[i].number) << "rows sorted for the look-up";
}

TEST(TextTable, InterruptTextsHoldAKeyOfSevenCharacters) {
  EXPECT_EQ(LoadText(102, TextLanguage::English), "RBIF   Port change interrupt");
  EXPECT_EQ(LoadText(117, TextLanguage::English), "INTxIF external interrupt Flag bit  On pin INT");
  // The two edges of INTF, told apart as those of INTxIF are.
  EXPECT_EQ(LoadText(101, TextLanguage::English), "INTF   external interrupt Flag bit Off pin INT0");
  EXPECT_NE(LoadText(100, TextLanguage::English), LoadText(101, TextLanguage::English));
  for (int n = 100; n <= 132; ++n) {
    const std::string text = LoadText(n, TextLanguage::Italian);
    // Must hold before text[7] is read below.
    ASSERT_GT(text.size(), 7u) << n;
    // The first seven characters are the key, padded with blanks, and the description starts at
    // index 7: "RBIF" takes three blanks, "INTxIF" one.
    EXPECT_NE(text.substr(0, 7).find_first_not_of(' '), std::string::npos) << n;
    EXPECT_NE(text[7], ' ') << n;
  }
}

TEST(TextTable, StatementHintsStartWithTheirWord) {
  // The BASIC editor shows the first hint whose start equals the typed word
  // and a blank (upper-cased).
  auto firstHint = [](std::string word) {
    for (char& c : word) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // The added blank makes the match end at a word boundary, so a hint whose first word is merely
    // longer does not match.
    word += ' ';
    for (int n = 300; n <= 399; ++n) {
      std::string text = LoadText(n, TextLanguage::English).substr(0, word.size());
      // The cast to unsigned char matters: text 300 holds the byte C1, which may be negative as a
      // char and is then not valid for toupper.
      for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      if (text == word) return n;
    }
    return 0;
  };
  EXPECT_EQ(firstHint("pause"), 309);
  EXPECT_EQ(firstHint("pwm"), 324);
  // Text 325 starts with the same word, so the 324 above shows that the lowest number wins.
  EXPECT_EQ(LoadText(325, TextLanguage::English).substr(0, 4), "Pwm ");
  EXPECT_EQ(firstHint("Glcd print"), 383);
  EXPECT_EQ(firstHint("dim"), 300);
  EXPECT_EQ(firstHint("compareon"), 333);
  EXPECT_EQ(firstHint("Usart Send"), 340);
}

}  // namespace
}  // namespace veldrano
