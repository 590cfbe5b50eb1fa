/*
 * Runs a console program to its end in a polling loop on the calling thread, gathering its merged
 * output and raising each chunk as it comes. The loop takes all waiting bytes before it looks at
 * the process state, so what was printed just before the exit is still read.
 */
#include "veldrano/ui/main/dos_outputs.h"

#include <QFile>
#include <QProcess>

#include "veldrano/base/message_box.h"
#include "veldrano/ui/main/tool_wait.h"

namespace veldrano::ui {

void DOSOutputs::Raise(std::string chunk) {
  if (ReceiveOutputs) ReceiveOutputs(chunk);
}

std::string DOSOutputs::ExecuteCommand(const ConsoleCommand& command) {
  // A command passed in stays in CommandLine, so a later call without one runs it again.
  if (!command.Empty()) CommandLine = command;
  if (CommandLine.Empty()) {
    messages_.Show("Command Line empty", "", MessageIcon::Critical, MessageButtons::Ok);
    return "";
  }
  QProcess process;
  process.setProcessChannelMode(QProcess::MergedChannels);
  // A program that asks for input meets end of file instead of waiting for keys.
  process.setStandardInputFile(QProcess::nullDevice());
  QStringList arguments;
  for (const std::string& argument : CommandLine.arguments) arguments << QString::fromLocal8Bit(argument);
  process.start(QFile::decodeName(CommandLine.program.c_str()), arguments);
  if (!process.waitForStarted(-1)) {
    messages_.Show("File or command not found\r\n" + CommandLine.program.string(), "", MessageIcon::Critical,
                   MessageButtons::Ok);
    return "";
  }
  running_ = true;
  struct Done {
    bool& running;
    ~Done() { running = false; }
  } done{running_};
  outputs_.clear();
  for (;;) {
    if (process.bytesAvailable() > 0) {
      const QByteArray bytes = process.read(kOutputChunkBytes);
      std::string chunk(bytes.constData(), static_cast<std::size_t>(bytes.size()));
      // Kept before Raise, because the handler may change the chunk it gets.
      outputs_ += chunk;
      Raise(std::move(chunk));
      continue;
    }
    if (process.state() == QProcess::NotRunning) break;
    process.waitForReadyRead(kToolPollMs);
    LetWindowsRepaint();
  }
  // The read that finds the pipe closed brings an empty chunk.
  Raise(std::string());
  return outputs_;
}

}  // namespace veldrano::ui
