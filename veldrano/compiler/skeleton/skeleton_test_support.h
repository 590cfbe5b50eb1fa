#pragma once
// A compiler with a device of the data set loaded, for the head writers.
#include <string>
#include <vector>

#include "veldrano/compiler/compile/compile_test_support.h"
#include "veldrano/compiler/core/compile_device.h"

namespace veldrano::compiler::testing {

struct SkeletonFixture : CompileFixture {
  explicit SkeletonFixture(const std::string& device = "16F877A") : CompileFixture({}, -1, device) {
    ResetDeviceAndCompilerState(*model, observer);
    loaded = LoadCompileDevice(*compiler);
  }

  Compiler& c() { return *compiler; }
  DeviceRecords& device() { return model->device; }

  // A variable the allocator would have placed: its bit-0 cell.
  RegisterMapCell& Place(const std::string& name, int bank, int offset) {
    RegisterMapCell& cell = model->device.RegisterMap(bank, offset, 0);
    cell.RegisterName = name;
    cell.Address = bank * (model->device.BankTopAddress + 1) + offset;
    return cell;
  }

  // The lines appended since `from`.
  std::vector<std::string> LinesFrom(std::size_t from) const {
    const auto& a = Asm();
    return from < a.size() ? std::vector<std::string>(a.begin() + static_cast<std::ptrdiff_t>(from), a.end())
                           : std::vector<std::string>();
  }

  bool loaded = false;
};

}  // namespace veldrano::compiler::testing
