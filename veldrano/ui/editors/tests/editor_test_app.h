#pragma once
// One QApplication for the editor tests, and a scratch folder per test.
#include <QApplication>
#include <filesystem>
#include <random>
#include <string>

namespace veldrano::editors::testing {

inline QApplication& App() {
  static int argc = 1;
  static char name[] = "editors_tests";
  static char* argv[] = {name, nullptr};
  static auto* app = new QApplication(argc, argv);
  return *app;
}

struct AppFirst {
  AppFirst() { App(); }
};

// A fresh folder under the temp directory, removed at the end of the test.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::random_device rd;
    path_ = std::filesystem::temp_directory_path() / ("veldrano_editors_" + std::to_string(rd()));
    std::filesystem::create_directories(path_);
  }
  ~ScratchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace veldrano::editors::testing
