#pragma once
// Where a program finds the data installed beside it and where it keeps the
// settings files the user changes (never beside the program).
#include <filesystem>
#include <optional>
#include <string>

namespace common {

// The folder of the running executable, or the value of `overrideVariable`
// (VELDRANO_HOME, HALVOREN_HOME) when that environment variable is set.
std::filesystem::path ProgramFolder(const char* overrideVariable);

// Finds `relative` (e.g. "device/QorDevice.dev") below `folder`: the exact name
// first, then each part of the path compared case-blind. nullopt when absent.
std::optional<std::filesystem::path> FindDataFile(const std::filesystem::path& folder,
                                                  const std::filesystem::path& relative);

// Where a settings file that lives "beside the program" is read from: the user
// copy under $XDG_CONFIG_HOME/<app>/ when it exists, else the program folder's,
// which is a read-only default.
std::filesystem::path SettingsFileForRead(const std::filesystem::path& programFolder,
                                          const std::string& app, const std::string& name);

// Where it is written: always the user copy. A missing one is created (with its
// folders) as a copy of the program folder's file, so the keys not written keep
// their defaults.
std::filesystem::path SettingsFileForWrite(const std::filesystem::path& programFolder,
                                           const std::string& app, const std::string& name);

// $XDG_CONFIG_HOME/<app> (or ~/.config/<app>).
std::filesystem::path UserConfigFolder(const std::string& app);

}  // namespace common
