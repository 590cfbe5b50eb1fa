// The check of the finished program is silent on the programs the help pages
// show and on the compile corpus of the fuzz tests, on every device class.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "veldrano/compiler/compile/compile_project.h"
#include "veldrano/compiler/compile/compile_test_support.h"

namespace veldrano::compiler {
namespace {

namespace fs = std::filesystem;
using testing::CompileFixture;

// Compiles the example programs of the help pages and the compile corpus for each device listed
// here, and fails on a diagnostic that reads like a fault of the program check. HelpExamples and
// CompileCorpus turn files into lists of source lines, and the test joins the two lists and runs
// them through a fresh CompileFixture per program and device. Other diagnostics are let pass, so a
// program that a device rejects for another reason does not fail the sweep.
const std::vector<std::string> kDevices = {"16F84A", "16F628A", "12F675", "16F877A", "18F452"};

std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The files are read in binary, so a CR before the line feed is still there and is dropped here:
// "a\r\nb" gives "a" and "b". Empty text gives no lines.
std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

struct SweepProgram {
  std::string name;
  std::vector<std::string> lines;
};

// The example blocks of the help pages, with the few entities they use.
std::vector<SweepProgram> HelpExamples() {
  // The lazy match ends at the first closing tag, so two examples on a page stay two programs.
  static const std::regex kExample(R"re(<pre class="example"[^>]*>([\s\S]*?)</pre>)re");
  // The ampersand comes last: "&amp;lt;" must end as the text "&lt;", not as "<".
  static const std::vector<std::pair<std::string, std::string>> kEntities = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#x27;", "'"}, {"&amp;", "&"}};
  std::vector<SweepProgram> out;
  for (const auto& entry : fs::directory_iterator(fs::path(VELDRANO_DATA_DIR) / "help")) {
    if (entry.path().extension() != ".html") continue;
    // The regex iterators point into this string, so it has to outlive the loop below.
    const std::string html = ReadText(entry.path());
    int n = 0;
    for (auto it = std::sregex_iterator(html.begin(), html.end(), kExample); it != std::sregex_iterator(); ++it) {
      std::string text = (*it)[1].str();
      for (const auto& [entity, plain] : kEntities) {
        for (std::size_t at = text.find(entity); at != std::string::npos; at = text.find(entity, at + 1))
          text.replace(at, entity.size(), plain);
      }
      out.push_back({entry.path().filename().string() + " #" + std::to_string(++n), LinesOf(text)});
    }
  }
  return out;
}

// The compile corpus: a device and clock line, then the program.
std::vector<SweepProgram> CompileCorpus() {
  std::vector<SweepProgram> out;
  for (const auto& entry : fs::directory_iterator(fs::path(VELDRANO_SOURCE_DIR) / "tests/fuzz/corpus/compile")) {
    std::vector<std::string> lines = LinesOf(ReadText(entry.path()));
    // The device comes from kDevices instead, so the first line is not compiled.
    if (!lines.empty()) lines.erase(lines.begin());
    out.push_back({entry.path().filename().string(), std::move(lines)});
  }
  return out;
}

bool IsProgramCheckFault(const std::string& text) {
  return text.find("skip") != std::string::npos || text.find("a path reaches") != std::string::npos;
}

TEST(ProgramCheckSweep, SilentOnHelpExamplesAndCompileCorpusOnEveryDeviceClass) {
  std::vector<SweepProgram> programs = HelpExamples();
  // The lower bounds keep the sweep from passing on an empty list, which would check nothing.
  ASSERT_GE(programs.size(), 20u);
  const std::vector<SweepProgram> corpus = CompileCorpus();
  ASSERT_GE(corpus.size(), 4u);
  programs.insert(programs.end(), corpus.begin(), corpus.end());
  for (const std::string& device : kDevices) {
    for (const SweepProgram& p : programs) {
      CompileFixture f(p.lines, -1, device);
      CompileProject(*f.compiler);
      for (const std::string& line : f.diagnostics.lines) {
        EXPECT_FALSE(IsProgramCheckFault(line)) << device << " " << p.name << ": " << line;
      }
    }
  }
}

}  // namespace
}  // namespace veldrano::compiler
