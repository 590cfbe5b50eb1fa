/*
 * Pins the conversions with tables of input and expected result, so a new case is usually one more
 * row. The rows concentrate on the edges: blanks inside numbers, the limits of the integer types,
 * halves that round to even, and text that is no number.
 */
#include "veldrano/base/runtime_text.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vb;

TEST(RuntimeText, ConversionTable) {
  struct ValCase { const char* text; double value; };
  // &HFFFF has four digits and reads as a signed 16-bit value, -1; &H10000 has five and stays
  // positive. &HG has no valid digit and gives 0.
  const ValCase valCases[] = {
      {"  12abc", 12}, {" 1 2", 12}, {"1\t2", 12}, {"1\n2", 12}, {"&H1F", 31}, {"", 0},
      {"abc", 0}, {"-3.5x", -3.5}, {"&HFFFF", -1}, {"&H10000", 65536}, {"&O17", 15},
      {"1E3", 1000}, {"2D2", 200}, {".5", 0.5}, {"1.2.3", 1.2}, {"+7", 7}, {"&HG", 0},
  };
  for (const auto& c : valCases) EXPECT_DOUBLE_EQ(Val(c.text), c.value) << "Val(\"" << c.text << "\")";

  struct IntCase { const char* text; std::optional<int16_t> value; };
  // Halves go to the even neighbour, so 2.5 gives 2 while 3.5 gives 4; 32768 is one past the
  // limit.
  const IntCase intCases[] = {
      {"2.5", 2}, {"3.5", 4}, {"-2.5", -2}, {"32767", 32767}, {"32768", std::nullopt},
      {"-32768", -32768}, {"12abc", std::nullopt}, {"", std::nullopt}, {" 42 ", 42}, {"&H7FFF", 32767},
  };
  for (const auto& c : intCases) EXPECT_EQ(CInt(std::string_view(c.text)), c.value) << "CInt(\"" << c.text << "\")";
  EXPECT_EQ(CLng(std::string_view("2147483648")), std::nullopt);
  EXPECT_EQ(CLng(std::string_view("-2147483648")), INT32_MIN);
  EXPECT_EQ(CLng(std::string_view("65536")), 65536);

  struct BoolCase { const char* text; std::optional<bool> value; };
  // "yes" and the empty text must give nullopt, not false.
  const BoolCase boolCases[] = {{"True", true}, {"TRUE", true}, {"false", false}, {"-1", true}, {"0", false},
                                {"2.5", true}, {"yes", std::nullopt}, {"", std::nullopt}};
  for (const auto& c : boolCases) EXPECT_EQ(CBool(c.text), c.value) << "CBool(\"" << c.text << "\")";

  struct StrCase { double value; const char* text; };
  const StrCase strCases[] = {
      {5, " 5"}, {-5, "-5"}, {0.5, " .5"}, {-0.5, "-.5"}, {0, " 0"}, {1234567, " 1234567"},
      {0.1 + 0.2, " .3"}, {1e20, " 1E+20"}, {123456789012345.0, " 123456789012345"},
  };
  for (const auto& c : strCases) EXPECT_EQ(Str(c.value), c.text) << c.value;
  EXPECT_EQ(CStr(5), "5");

  struct RoundCase { double value; int decimals; double rounded; };
  // 5.0 / 32 is 0.15625, which scales to 15.625 and rounds to 16, a plain case beside the exact
  // halves 12.5 and 37.5.
  const RoundCase roundCases[] = {{0.125, 2, 0.12}, {0.375, 2, 0.38}, {5.0 / 32, 2, 0.16}, {5.0 / 24, 3, 0.208},
                                  {2.5, 0, 2}, {-2.5, 0, -2}, {0.0004, 3, 0}};
  for (const auto& c : roundCases) EXPECT_DOUBLE_EQ(Round(c.value, c.decimals), c.rounded) << c.value;

  // Negative input is where the two differ: Int goes down, Fix goes toward zero.
  EXPECT_EQ(Int(-2.5), -3);
  EXPECT_EQ(Fix(-2.5), -2);
  EXPECT_EQ(Hex(255), "FF");
  EXPECT_EQ(Hex(-1), "FFFFFFFF");
  // The byte above ASCII must pass through unchanged.
  EXPECT_EQ(UCase("abc\xe9"), "ABC\xe9");
  EXPECT_TRUE(SameText("PortB", "PORTB"));
  EXPECT_EQ(Mid("hello", 2, 3), "ell");
  EXPECT_EQ(Mid("hello", 9), "");
  // The search starts at the b, so the comma at position 2 is passed over; the result counts from
  // the start of the text.
  EXPECT_EQ(InStr("a,b,c", ",", 3), 4);
  EXPECT_EQ(Left("abc", 5), "abc");
  EXPECT_EQ(Right("abc", 2), "bc");
  EXPECT_EQ(Trim("  x  "), "x");
}
