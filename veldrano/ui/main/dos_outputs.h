#pragma once
// The command runner: starts a console program with its standard output and
// standard error on one pipe and hands out what it prints chunk by chunk.
#include <functional>
#include <string>

#include "veldrano/toolchain/programmer_command.h"

namespace veldrano {
class MessageBox;
}

namespace veldrano::ui {

inline constexpr int kOutputChunkBytes = 256;

class DOSOutputs {
 public:
  explicit DOSOutputs(MessageBox& messages) : messages_(messages) {}

  ConsoleCommand CommandLine;
  // Everything the last run read, unchanged.
  const std::string& Outputs() const { return outputs_; }
  bool Running() const { return running_; }

  // Runs `command` (CommandLine when empty) until its output closes. Every
  // chunk of at most 256 bytes is raised through ReceiveOutputs, the last one
  // empty. Returns Outputs, or the empty text when nothing could be started.
  std::string ExecuteCommand(const ConsoleCommand& command = {});

  // Raised once per chunk; the handler may change its copy.
  std::function<void(std::string& commandOutputs)> ReceiveOutputs;

 private:
  void Raise(std::string chunk);

  MessageBox& messages_;
  std::string outputs_;
  bool running_ = false;
};

}  // namespace veldrano::ui
