#pragma once
// Strings for work that nests (a routine that calls itself), kept from call
// to call so that their buffers are allocated once: each nested use leases
// the next free string and gives it back when the lease ends.
#include <cstddef>
#include <deque>
#include <string>

namespace halvoren {

class ScratchStrings {
 public:
  class Lease {
   public:
    explicit Lease(ScratchStrings& pool) : pool_(pool), text(pool.Take()) {}
    ~Lease() { --pool_.used_; }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;

   private:
    ScratchStrings& pool_;

   public:
    std::string& text;  // empty at the start of the lease
  };

 private:
  std::string& Take() {
    if (used_ == strings_.size()) strings_.emplace_back();  // a deque keeps the others in place
    std::string& s = strings_[used_++];
    s.clear();
    return s;
  }
  std::deque<std::string> strings_;
  std::size_t used_ = 0;
};

}  // namespace halvoren
