// A statement's or a setting's check decides and posts its refusal; the
// generators take what the check passed and post nothing. This search of the
// generators' folders finds an error posted there; the places listed below
// post what no check can decide beforehand (a file the build cannot write)
// or are checks of their own that live beside their generator.
#include <gtest/gtest.h>

#include <regex>

#include "veldrano/compiler/core/source_search_test_support.h"

namespace veldrano::compiler {
namespace {

using testing::AllowedLine;

const std::regex kPosted(R"(\bAddError\s*\()");

const char* const kGeneratorFolders[] = {"statements/", "peripherals/", "glcd/", "glcd_fonts/", "usb/", "skeleton/"};

const AllowedLine kAllowed[] = {
    {"statements/labels_jumps.cpp", "LoadText(kNotUnique)", "the label names' check over the finished program"},
    {"statements/labels_jumps.cpp", "LoadText(58)", "the label names' check over the finished program"},
    {"statements/labels_jumps.cpp", "LoadText(151)", "the label names' check over the finished program"},
    {"statements/project_include.cpp", "LoadText(137)", "the project include the build cannot write"},
    {"skeleton/skeleton_writer.cpp", "LoadText(137)", "the device include the build cannot write"},
    {"skeleton/skeleton_writer.cpp", "LoadText(76)", "the device include the build cannot find"},
};

bool InGeneratorFolder(const std::string& place) {
  for (const char* folder : kGeneratorFolders)
    if (place.rfind(folder, 0) == 0) return true;
  return false;
}

TEST(GeneratorsPostNothing, OnlyChecksPostErrors) {
  // The interrupt save set's refusal moves to its check with the save set.
  const testing::SourceSearch search =
      testing::SearchCompilerSources(kPosted, kAllowed, {"skeleton/context_registers.cpp"});
  std::string posted;
  for (const std::string& place : search.found)
    if (InGeneratorFolder(place)) posted += place + "\n";
  EXPECT_EQ(posted, "") << "errors posted by generators:\n" << posted;
  for (const AllowedLine& a : kAllowed) EXPECT_TRUE(search.used.contains(&a)) << a.file << ": " << a.fragment;
}

}  // namespace
}  // namespace veldrano::compiler
