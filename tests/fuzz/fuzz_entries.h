#pragma once
// The entry points that the fuzz targets drive and that the corpus replay
// test runs every stored input through. Each takes arbitrary bytes, runs the
// operation on them in a scratch folder and must return without a crash or a
// leaked exception.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace fuzz {

// Halvoren's core: the first line holds the options (tokens that name files
// are dropped), the rest is the source T.ASM; text after a form feed becomes
// the include file I.INC.
void AssembleInput(const std::uint8_t* data, std::size_t size);

// CompileProject: the first line names the device and the oscillator
// ("16F877A 4000000"), the rest is the BASIC program; text after a form feed
// becomes the project settings file.
void CompileInput(const std::uint8_t* data, std::size_t size);

// The project settings readers (the settings file and the older INI form)
// and the profile-file module, on the same bytes.
void SettingsInput(const std::uint8_t* data, std::size_t size);

// The device database reader: the bytes are device/QorDevice.dev, text after
// a form feed is device/QorINC.inc; the device named by the first
// "MicroProc@" record is loaded and its include copied.
void DeviceDataInput(const std::uint8_t* data, std::size_t size);

// "<temporary folder>/veldrano_fuzz_<process id>": each input runs in a
// folder below it, and the whole folder is removed when the input is done.
// Folders left by ended processes (killed mid-input) are removed on first use.
const std::filesystem::path& ProcessScratchFolder();

// The entry of a target by its folder name ("halvoren", "compile",
// "settings", "device_data"); nullptr for another name.
using Entry = void (*)(const std::uint8_t*, std::size_t);
Entry EntryByName(const std::string& name);

}  // namespace fuzz
