#pragma once
// What the assembler streams to its writers (listing, object, cross-reference
// and debug tables) while it reads the source. Every event has an empty
// default, so a writer overrides only what it records. `OutputStreams` is the
// list of writers and forwards each event to all of them in order.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace halvoren {

// What a cross-referenced symbol name on a line is.
enum class ReferenceKind : std::uint8_t { Definition, Use };

class OutputStreamer {
 public:
  virtual ~OutputStreamer() = default;

  // A pass begins or has read its last line.
  virtual void PassStarted(bool /*passOne*/) {}
  virtual void PassEnded(bool /*passOne*/) {}
  // A source line after its statement was processed.
  virtual void SourceLine(const std::string& /*listLine*/) {}
  // A recorded WHILE body line that never ran, with its own line number.
  virtual void SkippedLine(const std::string& /*line*/, int /*lineNumber*/) {}
  // A diagnostic as the listing shows it ("Error[113]  : text").
  virtual void DiagnosticLine(const std::string& /*line*/) {}
  // Object mode, pass 2: a program word at `locationCounter`, then each byte
  // of a section's contents (words and data lists).
  virtual void Word(std::uint32_t /*locationCounter*/, std::uint16_t /*word*/) {}
  virtual void ContentByte(std::uint8_t /*byte*/) {}
  // Object mode, pass 1: a label, external or section is entered; returns its
  // object entry index, -1 when this writer keeps none.
  virtual std::int32_t Label(const std::string& /*name*/, int /*type*/, std::int32_t /*value*/) { return -1; }
  // A GLOBAL directive names the entry `objectIndex`.
  virtual void LabelGlobal(std::int32_t /*objectIndex*/) {}
  // A symbol is defined or used.
  virtual void Reference(std::string_view /*name*/, ReferenceKind /*kind*/) {}
  // A relocatable value at the current location (the state's PendingReloc
  // kind); true when a writer recorded it.
  virtual bool Relocation(std::int32_t /*symbol*/, std::int16_t /*constant*/) { return false; }
  // An include file was opened (path, file number) or has ended.
  virtual void IncludeOpened(const std::string& /*path*/, int /*fileNumber*/) {}
  virtual void IncludeClosed() {}
  // ZUDIRECT's type character and text.
  virtual void DebugMessage(char /*type*/, const std::string& /*text*/) {}
};

class OutputStreams final : public OutputStreamer {
 public:
  // Writers receive each event in the order they were added.
  void Add(OutputStreamer& writer) { writers_.push_back(&writer); }

  void PassStarted(bool passOne) override {
    for (OutputStreamer* w : writers_) w->PassStarted(passOne);
  }
  void PassEnded(bool passOne) override {
    for (OutputStreamer* w : writers_) w->PassEnded(passOne);
  }
  void SourceLine(const std::string& listLine) override {
    for (OutputStreamer* w : writers_) w->SourceLine(listLine);
  }
  void SkippedLine(const std::string& line, int lineNumber) override {
    for (OutputStreamer* w : writers_) w->SkippedLine(line, lineNumber);
  }
  void DiagnosticLine(const std::string& line) override {
    for (OutputStreamer* w : writers_) w->DiagnosticLine(line);
  }
  void Word(std::uint32_t locationCounter, std::uint16_t word) override {
    for (OutputStreamer* w : writers_) w->Word(locationCounter, word);
  }
  void ContentByte(std::uint8_t byte) override {
    for (OutputStreamer* w : writers_) w->ContentByte(byte);
  }
  std::int32_t Label(const std::string& name, int type, std::int32_t value) override {
    std::int32_t index = -1;
    for (OutputStreamer* w : writers_) {
      const std::int32_t i = w->Label(name, type, value);
      if (index < 0) index = i;
    }
    return index;
  }
  void LabelGlobal(std::int32_t objectIndex) override {
    for (OutputStreamer* w : writers_) w->LabelGlobal(objectIndex);
  }
  void Reference(std::string_view name, ReferenceKind kind) override {
    for (OutputStreamer* w : writers_) w->Reference(name, kind);
  }
  bool Relocation(std::int32_t symbol, std::int16_t constant) override {
    bool recorded = false;
    for (OutputStreamer* w : writers_) recorded = w->Relocation(symbol, constant) || recorded;
    return recorded;
  }
  void IncludeOpened(const std::string& path, int fileNumber) override {
    for (OutputStreamer* w : writers_) w->IncludeOpened(path, fileNumber);
  }
  void IncludeClosed() override {
    for (OutputStreamer* w : writers_) w->IncludeClosed();
  }
  void DebugMessage(char type, const std::string& text) override {
    for (OutputStreamer* w : writers_) w->DebugMessage(type, text);
  }

 private:
  std::vector<OutputStreamer*> writers_;
};

}  // namespace halvoren
