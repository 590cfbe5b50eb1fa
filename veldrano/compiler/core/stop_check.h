#pragma once
// Stop during a build. A look lets pending window events run (the progress
// window repaints, a click on its Abort image lands) and asks whether the
// user stopped the build; a look that finds it stopped throws
// CompileStopped, which the compile driver catches: the step ends where it
// stands and the build stops.
namespace veldrano::compiler {

struct Compiler;

// No std::exception: the guards that turn a failure of a step into a
// counted error let it pass.
struct CompileStopped {};

// One look.
void LookAtStop(Compiler& c);

// A look every `every` calls of Tick, for the loops of a step.
class StopWatch {
 public:
  explicit StopWatch(Compiler& c, unsigned every = 64) : c_(c), every_(every) {}
  void Tick() {
    if (++count_ >= every_) {
      count_ = 0;
      LookAtStop(c_);
    }
  }

 private:
  Compiler& c_;
  unsigned every_;
  unsigned count_ = 0;
};

}  // namespace veldrano::compiler
