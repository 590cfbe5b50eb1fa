#pragma once
// Two connected pseudo-terminals from socat for the serial tests, and a wait
// that runs the application's events.
#include <QApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QThread>
#include <filesystem>

namespace veldrano::tools::testing {

// Runs events until `done` holds or two seconds pass.
template <typename Done>
bool Await(Done done) {
  const QDeadlineTimer deadline(2000);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(2);
  }
  return true;
}

// The pair, named by the links `a` and `b` in `folder`; socat ends by itself
// after a minute (or after 30 idle seconds) if the test does not end it first.
class PtyPair {
 public:
  explicit PtyPair(const std::filesystem::path& folder) : a(folder / "pty-a"), b(folder / "pty-b") {
    const auto end = [](const std::filesystem::path& link) {
      return QString::fromStdString("pty,raw,echo=0,link=" + link.string());
    };
    socat_.start("timeout", {"60", "socat", "-T", "30", end(a), end(b)});
    started_ = socat_.waitForStarted(3000) &&
               Await([&] { return std::filesystem::exists(a) && std::filesystem::exists(b); });
  }
  ~PtyPair() { Stop(); }
  // Ends the pair: both devices go away.
  void Stop() {
    if (socat_.state() == QProcess::NotRunning) return;
    socat_.terminate();
    if (!socat_.waitForFinished(3000)) socat_.kill();
  }
  bool Started() const { return started_; }
  std::filesystem::path a, b;

 private:
  QProcess socat_;
  bool started_ = false;
};

}  // namespace veldrano::tools::testing
