// One libFuzzer target; FUZZ_ENTRY names the entry point of fuzz_entries.h.
#include <cstddef>
#include <cstdint>

#include "tests/fuzz/fuzz_entries.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FUZZ_ENTRY(data, size);
  return 0;
}
