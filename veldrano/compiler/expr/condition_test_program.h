#pragma once
// Generated lines assembled with Halvoren into one test program under a
// hand-written head: the device include, one EQU per placed variable, then
// blocks that start at labels of their own. The simulator then runs a block
// from its label.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "halvoren_runner.h"
#include "symbol_loader.h"
#include "simulator.h"
#include "veldrano/compiler/expr/expr_test_support.h"

namespace veldrano::compiler::testing {

inline std::string HexText(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%X", value);
  return text;
}

// Full data address of a placed variable.
inline uint32_t AddressOf(const ExprDevice& x, const std::string& name) {
  for (const auto& [n, a] : x.Placed())
    if (vb::SameText(n, name)) return static_cast<uint32_t>(a);
  ADD_FAILURE() << "not placed: " << name;
  return 0;
}

class TestProgram {
 public:
  TestProgram(ExprDevice& x, std::string device) : x_(x), device_(std::move(device)) {}

  // Lines written before the first block (labels the blocks jump to).
  void Head(const std::vector<std::string>& lines) { head_ = lines; }
  void Block(const std::string& label, const std::vector<std::string>& lines) {
    body_.push_back(label);
    body_.insert(body_.end(), lines.begin(), lines.end());
  }
  void Append(const std::vector<std::string>& lines) { body_.insert(body_.end(), lines.begin(), lines.end()); }
  // Instruction lines so far (label lines start in column 1).
  std::size_t Instructions() const {
    std::size_t n = 0;
    for (const std::string& line : body_) n += !line.empty() && line[0] == ' ';
    return n;
  }
  bool Empty() const { return body_.empty(); }

  // Assembles the program in a folder of its own and loads it with its labels.
  std::unique_ptr<qorsim::Simulator> Assemble(const std::string& name, const qorsim::SimDevice& simDevice) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(VELDRANO_BINARY_DIR) / "condition_programs" /
                            ::testing::UnitTest::GetInstance()->current_test_info()->name() / name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    const std::string include = "P" + device_ + ".inc";
    fs::copy_file(fs::path(VELDRANO_DATA_DIR) / "Inc" / include, folder / include);
    std::ofstream out(folder / "PROG.ASM", std::ios::binary);
    out << "        LIST    p=" << device_ << "\r\n#include \"" << include << "\"\r\n";
    for (const auto& [n, address] : x_.Placed()) out << n << " EQU " << HexText(static_cast<uint32_t>(address)) << "\r\n";
    out << "        ORG     0\r\n";
    for (const std::string& line : head_) out << line << "\r\n";
    for (const std::string& line : body_) out << line << "\r\n";
    out << "        END\r\n";
    out.close();
    auto sim = qorsim::Simulator::Create(simDevice);
    sim->LoadImage(qorsim::AssembleAndLoad(folder / "PROG.ASM", {"/q", "/p" + device_}));
    qorsim::LoadListingLineLabels(*sim, folder / "PROG.LST");
    body_.clear();
    return sim;
  }

 private:

  ExprDevice& x_;
  std::string device_;
  std::vector<std::string> head_;
  std::vector<std::string> body_;
};

}  // namespace veldrano::compiler::testing
