/*
 * Checks the two steps that settings text goes through: MergeSettings puts a menu item's
 * comma-separated fragment into the current text, and ParseSettings turns the result into typed
 * values or a SerialFailure. Merging works on text alone and accepts incomplete input, so refusals
 * are tested on the parser. Both are driven mostly by tables of input and expected result.
 */
#include "veldrano/ui/tools/usart_terminal/serial_settings.h"

#include <gtest/gtest.h>

namespace veldrano::tools {
namespace {

TEST(MergeSettings, FillsOnlyTheFieldsTheFragmentNames) {
  struct Case {
    const char* settings;
    const char* fragment;
    const char* merged;
  };
  // Fields match by position, and an empty one in the fragment keeps the old value. Each expected
  // result has exactly four fields, even where an input has fewer or more.
  const Case kCases[] = {
      {"9600,N,8,1", ",E,,", "9600,E,8,1"},
      {"9600,N,8,1", ",,,1.5", "9600,N,8,1.5"},
      {"9600,N,8,1", "19200,,,", "19200,N,8,1"},
      {"9600,N,8,1", ",,5,", "9600,N,5,1"},
      {"9600,N,8,1", ",,,", "9600,N,8,1"},
      {"9600,N,8,1", "", "9600,N,8,1"},         // no fields: all kept
      {"9600,N,8,1", "300", "300,N,8,1"},       // missing fields kept
      {"9600,N,8,1", "1,2,3,4,5", "1,2,3,4"},   // a fifth field is dropped
      {"9600,N,8,1.5", ",,,2", "9600,N,8,2"},   // a longer old field
      {"9600,N", ",,7,", "9600,N,7,"},          // an old text with fewer fields
      {"", "19200,,,", "19200,,,"},
  };
  for (const Case& c : kCases) EXPECT_EQ(MergeSettings(c.settings, c.fragment), c.merged) << c.settings << " + " << c.fragment;
}

TEST(MergeSettings, EveryMenuItemChangesItsOwnField) {
  EXPECT_EQ(MergeSettings(kDefaultSerialSettings, kSpeedItems[12].fragment), "256000,N,8,1");
  EXPECT_EQ(MergeSettings(kDefaultSerialSettings, kParityItems[4].fragment), "9600,S,8,1");
  // Data bits items are numbered by their bit count, so the first index is subtracted to get the
  // position in the array.
  EXPECT_EQ(MergeSettings(kDefaultSerialSettings, kDataBitsItems[7 - kFirstDataBitsIndex].fragment), "9600,N,7,1");
  EXPECT_EQ(MergeSettings(kDefaultSerialSettings, kStopBitsItems[2].fragment), "9600,N,8,2");
}

TEST(ParseSettings, ReadsWhatThePortTakes) {
  // The lower-case parity letter is accepted as well.
  const auto parsed = ParseSettings("19200,e,7,2");
  ASSERT_TRUE(std::holds_alternative<SerialSettings>(parsed));
  const SerialSettings& s = std::get<SerialSettings>(parsed);
  EXPECT_EQ(s.speed, 19200);
  EXPECT_EQ(s.parity, Parity::Even);
  EXPECT_EQ(s.dataBits, 7);
  EXPECT_EQ(s.stopBits, StopBits::Two);
  const auto mark = ParseSettings("110,M,5,1");
  ASSERT_TRUE(std::holds_alternative<SerialSettings>(mark));
  EXPECT_EQ(std::get<SerialSettings>(mark).parity, Parity::Mark);
}

TEST(ParseSettings, RefusesWhatThisSystemCannotDo) {
  struct Case {
    const char* text;
    const char* description;  // a part of it
  };
  // The refusals cover values that are well formed but unsupported (4 data bits, 1.5 stop bits),
  // values that cannot be read ("96O0" holds a letter O), and a wrong number of fields, where a
  // trailing comma already counts as a fifth, empty field.
  const Case kCases[] = {
      {"9600,N,4,1", "4 data bits are not supported"},
      {"9600,N,8,1.5", "1.5 stop bits are not supported"},
      {"9600,X,8,1", "parity \"X\""},
      {"96O0,N,8,1", "speed \"96O0\""},
      {"0,N,8,1", "speed \"0\""},
      {",N,8,1", "speed \"\""},
      {"9600,N,9,1", "data bits \"9\""},
      {"9600,N,8,3", "stop bits \"3\""},
      {"9600,N,8", "is not speed,parity,data bits,stop bits"},
      {"9600,N,8,1,", "is not speed,parity,data bits,stop bits"},
  };
  for (const Case& c : kCases) {
    const auto parsed = ParseSettings(c.text);
    ASSERT_TRUE(std::holds_alternative<SerialFailure>(parsed)) << c.text;
    const SerialFailure& failure = std::get<SerialFailure>(parsed);
    EXPECT_EQ(failure.number, 380) << c.text;
    // Only a part of the description is compared; the failing text is printed when it is not
    // found.
    EXPECT_NE(failure.description.find(c.description), std::string::npos) << failure.description;
  }
}

}  // namespace
}  // namespace veldrano::tools
