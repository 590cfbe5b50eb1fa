/*
 * Stores and fetches 512-byte blocks by number, in a stdio stream or in a vector, and packs words
 * and counted strings into them. Create, CreateInMemory or OpenForReading comes first, and each
 * closes what was open before. Write and Read then choose the vector or the stream by the
 * in-memory flag and throw when neither is open.
 */
#include "halvoren/output/cod_block_file.h"

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "halvoren/output/temporaries.h"

namespace halvoren {
namespace {

[[noreturn]] void ThrowIo(int err) {
  throw std::system_error(err ? err : EIO, std::generic_category(), "symbolic-debug file");
}

}  // namespace

void PutWord(CodBlock& block, std::size_t offset, uint16_t value) {
  block[offset] = static_cast<uint8_t>(value & 0xFF);
  block[offset + 1] = static_cast<uint8_t>(value >> 8);
}

uint16_t GetWord(const CodBlock& block, std::size_t offset) {
  return static_cast<uint16_t>(block[offset] | (block[offset + 1] << 8));
}

void PutCountedString(CodBlock& block, std::size_t offset, std::size_t size, std::string_view text) {
  // The length byte takes one place, so a 70-character text in a 64-byte field is cut to 63.
  // `size` must be at least 1.
  std::size_t length = std::min(text.size(), size - 1);
  std::fill_n(block.begin() + offset, size, 0);
  block[offset] = static_cast<uint8_t>(length);
  std::copy_n(text.begin(), length, block.begin() + offset + 1);
}

std::string GetCountedString(const CodBlock& block, std::size_t offset, std::size_t size) {
  // The clamp keeps a length byte larger than the field from reaching into the next one.
  std::size_t length = std::min<std::size_t>(block[offset], size - 1);
  return std::string(block.begin() + offset + 1, block.begin() + offset + 1 + length);
}

bool CodBlockFile::Create(const std::filesystem::path& path) {
  Close();
  file_ = OpenTemporaryFile(path, "w+b");
  return file_ != nullptr;
}

void CodBlockFile::CreateInMemory() {
  Close();
  inMemory_ = true;
}

bool CodBlockFile::OpenForReading(const std::filesystem::path& path) {
  Close();
  file_ = std::fopen(path.c_str(), "rb");
  return file_ != nullptr;
}

bool CodBlockFile::Close() {
  inMemory_ = false;
  memory_.clear();
  if (!file_) return true;
  // A failed write may show only in the stream's error flag.
  bool ok = std::ferror(file_) == 0;
  // fclose stands first in the condition so that the stream is closed even after an earlier write
  // error.
  ok = std::fclose(file_) == 0 && ok;
  file_ = nullptr;
  return ok;
}

void CodBlockFile::Write(uint16_t number, const CodBlock& block) {
  if (inMemory_) {
    // Skipped block numbers become zero blocks. Adding 1u keeps number 65535 from wrapping to size
    // 0.
    if (memory_.size() <= number) memory_.resize(number + 1u, CodBlock{});
    memory_[number] = block;
    return;
  }
  if (!file_) ThrowIo(EBADF);
  // Cleared so that a stale errno is not reported as the cause; ThrowIo turns a remaining 0 into
  // EIO.
  errno = 0;
  if (std::fseek(file_, static_cast<long>(number) * kCodBlockSize, SEEK_SET) != 0 ||
      std::fwrite(block.data(), 1, block.size(), file_) != block.size())
    ThrowIo(errno);
}

void CodBlockFile::Read(uint16_t number, CodBlock& block) {
  if (inMemory_) {
    block = number < memory_.size() ? memory_[number] : CodBlock{};
    return;
  }
  if (!file_) ThrowIo(EBADF);
  // A short read at the end of the file is no error, so the bytes it leaves untouched must already
  // be zero.
  block.fill(0);
  errno = 0;
  if (std::fseek(file_, static_cast<long>(number) * kCodBlockSize, SEEK_SET) != 0) ThrowIo(errno);
  std::fread(block.data(), 1, block.size(), file_);
  if (std::ferror(file_)) ThrowIo(errno);
}

}  // namespace halvoren
