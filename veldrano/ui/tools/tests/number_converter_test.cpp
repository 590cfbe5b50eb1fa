#include "veldrano/ui/tools/number_converter.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace veldrano::tools {
namespace {

// Four boxes that behave like the window's: a changed text runs Change, the
// longest text is kept, and an edit out of range is refused.
class Boxes final : public ConverterBoxes {
 public:
  Boxes() : converter(*this, messages) {}

  std::string Text(ConverterBox box) const override { return texts[Index(box)]; }
  void Write(ConverterBox box, const std::string& text) override {
    if (texts[Index(box)] == text) return;
    texts[Index(box)] = text;
    converter.Change(box);
  }

  // Keys typed at the end of a box's text, a character over the converter's
  // zero in its place as the window types it; 8 is backspace.
  void Type(ConverterBox box, const std::string& keys) {
    for (char key : keys) {
      const bool replaces = converter.TypingReplaces(box);
      const int code = converter.KeyPress(box, static_cast<unsigned char>(key));
      if (code == 0) continue;
      std::string text = code >= 32 && replaces ? std::string() : texts[Index(box)];
      if (code == 8) {
        if (!text.empty()) text.pop_back();
      } else {
        text += static_cast<char>(code);
      }
      if (static_cast<int>(text.size()) > LongestText(box) || !WithinRange(box, text)) continue;
      Write(box, text);
    }
  }
  // Select all and backspace.
  void Erase(ConverterBox box) {
    converter.KeyPress(box, 8);
    Write(box, "");
  }

  // Hex, Bin, Asc, Dec.
  std::array<std::string, kConverterBoxCount> texts;
  MemoryMessageBox messages;
  NumberConverter converter;

 private:
  static std::size_t Index(ConverterBox box) { return static_cast<std::size_t>(box); }
};

using Views = std::array<std::string, kConverterBoxCount>;

TEST(NumberConverterTest, TypingIntoOneBoxFillsTheOthers) {
  struct Case {
    ConverterBox box;
    std::string keys;
    Views views;  // Hex, Bin, Asc, Dec
  };
  const Case cases[] = {
      {ConverterBox::Hex, "ff", {"FF", "11111111", "\xFF", "255"}},
      {ConverterBox::Hex, "abc", {"ABC", "101010111100", "\xAB\x0C", "2748"}},
      {ConverterBox::Hex, "Aa", {"A", "1010", "\n", "10"}},
      {ConverterBox::Hex, "ffffffff", {"FFFFFFFF", std::string(32, '1'), "\xFF\xFF\xFF\xFF", "-1"}},
      {ConverterBox::Bin, "101", {"5", "101", "\x05", "5"}},
      {ConverterBox::Bin, "0101", {"5", "0101", "\x05", "5"}},
      {ConverterBox::Asc, "A", {"41", "01000001", "A", "65"}},
      {ConverterBox::Asc, "AB", {"4142", "0100000101000010", "AB", "16706"}},
      {ConverterBox::Asc, "\x05" "A", {"541", "010101000001", "\x05" "A", "1345"}},
      {ConverterBox::Dec, "16", {"10", "00010000", "\x10", "16"}},
      {ConverterBox::Dec, "2147483647", {"7FFFFFFF", "0" + std::string(31, '1'), "\x7F\xFF\xFF\xFF", "2147483647"}},
  };
  for (const Case& c : cases) {
    Boxes boxes;
    boxes.Type(c.box, c.keys);
    EXPECT_EQ(boxes.texts, c.views) << c.keys;
    EXPECT_TRUE(boxes.messages.shown.empty()) << c.keys;
  }
}

TEST(NumberConverterTest, EmptyingABox) {
  struct Case {
    ConverterBox box;
    Views views;
  };
  const Case cases[] = {
      {ConverterBox::Hex, {"", "0000", "", "0"}},
      {ConverterBox::Asc, {"", "0000", "", "0"}},
      {ConverterBox::Bin, {"0", "", std::string(1, '\0'), "0"}},
      {ConverterBox::Dec, {"41", "01000001", "A", ""}},  // the others keep their texts
  };
  for (const Case& c : cases) {
    Boxes boxes;
    boxes.Type(ConverterBox::Asc, "A");
    boxes.Erase(c.box);
    EXPECT_EQ(boxes.texts, c.views) << static_cast<int>(c.box);
  }
}

TEST(NumberConverterTest, TypingReplacesOnlyTheZeroTheConverterWrote) {
  const std::string nul(1, '\0');
  const struct {
    const char* what;
    ConverterBox left;  // left while empty: the others get the zero
    ConverterBox box;
    std::string keys;
    Views views;  // Hex, Bin, Asc, Dec
  } cases[] = {
      {"decimal", ConverterBox::Bin, ConverterBox::Dec, "200", {"C8", "11001000", "\xC8", "200"}},
      {"hex", ConverterBox::Bin, ConverterBox::Hex, "c8", {"C8", "11001000", "\xC8", "200"}},
      {"binary", ConverterBox::Asc, ConverterBox::Bin, "101", {"5", "101", "\x05", "5"}},
      {"character", ConverterBox::Bin, ConverterBox::Asc, "A", {"41", "01000001", "A", "65"}},
      // A zero the user typed is theirs: the next digit joins it.
      {"typed zero", ConverterBox::Bin, ConverterBox::Dec, "05", {"5", "0101", "\x05", "05"}},
      {"typed binary zeros", ConverterBox::Asc, ConverterBox::Bin, "001", {"1", "001", "\x01", "1"}},
      // The box left empty shows no zero; backspace edits the zero.
      {"box left", ConverterBox::Bin, ConverterBox::Bin, "1", {"1", "1", "\x01", "1"}},
      {"backspace", ConverterBox::Bin, ConverterBox::Dec, "\b7", {"7", "0111", "\x07", "7"}},
  };
  for (const auto& c : cases) {
    Boxes boxes;
    boxes.converter.Validate(c.left);
    EXPECT_EQ(boxes.converter.TypingReplaces(c.box), c.box != c.left) << c.what;
    boxes.Type(c.box, c.keys);
    EXPECT_EQ(boxes.texts, c.views) << c.what;
    EXPECT_FALSE(boxes.converter.TypingReplaces(c.box)) << c.what;
  }
  // A value other than zero is edited where it is typed.
  Boxes boxes;
  boxes.Type(ConverterBox::Dec, "200");
  EXPECT_FALSE(boxes.converter.TypingReplaces(ConverterBox::Hex));
  boxes.Type(ConverterBox::Hex, "1");
  EXPECT_EQ(boxes.texts, (Views{"C81", "110010000001", "\xC8\x01", "3201"}));
  // A text put there without a key is not the converter's zero.
  boxes.Erase(ConverterBox::Hex);
  EXPECT_TRUE(boxes.converter.TypingReplaces(ConverterBox::Dec));
  boxes.texts[3] = "9";
  EXPECT_FALSE(boxes.converter.TypingReplaces(ConverterBox::Dec));
}

TEST(NumberConverterTest, LeavingABoxRecomputesTheOthersFromIt) {
  Boxes boxes;
  boxes.texts = {"FF", "0", "", "16"};  // written without a key press: not processed
  boxes.converter.Change(ConverterBox::Dec);
  EXPECT_EQ(boxes.texts[0], "FF");
  boxes.converter.Validate(ConverterBox::Dec);
  EXPECT_EQ(boxes.texts, (Views{"10", "00010000", "\x10", "16"}));
  boxes.converter.Validate(ConverterBox::Hex);
  EXPECT_EQ(boxes.texts, (Views{"10", "00010000", "\x10", "16"}));
}

TEST(NumberConverterTest, ValuesBeyond32BitsAreRefused) {
  Boxes boxes;
  boxes.Type(ConverterBox::Dec, "21474836479");
  EXPECT_EQ(boxes.texts, (Views{"7FFFFFFF", "0" + std::string(31, '1'), "\x7F\xFF\xFF\xFF", "2147483647"}));
  Boxes binary;
  binary.Type(ConverterBox::Bin, "1" + std::string(31, '0'));
  EXPECT_EQ(binary.texts[1], "1" + std::string(30, '0'));
  EXPECT_EQ(binary.texts[3], "1073741824");
  // Texts that reach a box without the key filter (pasted) change nothing.
  Boxes pasted;
  pasted.texts = {"", "", "", "99999999999"};
  pasted.converter.Validate(ConverterBox::Dec);
  pasted.texts[1] = "1" + std::string(32, '0');
  pasted.converter.Validate(ConverterBox::Bin);
  pasted.texts[0] = "123456789";
  pasted.converter.Validate(ConverterBox::Hex);
  pasted.texts[2] = "ABCDE";
  pasted.converter.Validate(ConverterBox::Asc);
  EXPECT_EQ(pasted.texts, (Views{"123456789", "1" + std::string(32, '0'), "ABCDE", "99999999999"}));
  // A pasted negative number is a 32-bit value.
  Boxes negative;
  negative.texts[3] = "-2147483648";
  negative.converter.Validate(ConverterBox::Dec);
  EXPECT_EQ(negative.texts, (Views{"80000000", "1" + std::string(31, '0'), std::string("\x80\0\0\0", 4), "-2147483648"}));
}

TEST(NumberConverterTest, AnInvalidHexTextShowsTheReadersMessageForTheTextAndEachBadPair) {
  Boxes boxes;
  boxes.texts[0] = "1g2";
  boxes.converter.Validate(ConverterBox::Hex);
  EXPECT_EQ(boxes.texts, (Views{"1G2", "0000", std::string("\0\x02", 2), "0"}));
  ASSERT_EQ(boxes.messages.shown.size(), 2u);
  EXPECT_EQ(boxes.messages.shown[0].text, "1G2 is not a valid hexadecimal number");
  EXPECT_EQ(boxes.messages.shown[1].text, "1G is not a valid hexadecimal number");
}

TEST(NumberConverterTest, ARefusedKeyLeavesItsBoxToBeProcessedWhenTheConverterWritesIt) {
  Boxes boxes;
  boxes.Type(ConverterBox::Hex, "G");
  EXPECT_TRUE(boxes.converter.Typed(ConverterBox::Hex));
  EXPECT_EQ(boxes.texts[0], "");
  boxes.Type(ConverterBox::Dec, "16");
  EXPECT_FALSE(boxes.converter.Typed(ConverterBox::Hex));
  EXPECT_EQ(boxes.texts, (Views{"10", "00010000", "\x10", "16"}));
}

}  // namespace
}  // namespace veldrano::tools
