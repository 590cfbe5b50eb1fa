#pragma once
// The configuration words of the program head: the value the project chose
// for each word of the device and the "__CONFIG" line that writes it.
#include <cstdint>
#include <string>
#include <vector>

#include "veldrano/project/device/device_records.h"
#include "veldrano/project/model/project_model.h"

namespace veldrano::compiler {

struct Compiler;

struct ConfigWordValue {
  int word = 0;             // index in ConfigBitTable
  std::string address;      // hexadecimal text without prefix
  uint32_t value = 0;       // sum of the chosen settings
  bool addressForm = false; // written with its address
  std::vector<std::string> problems;  // setting texts that are not hexadecimal, a sum beyond 16 bits
};

// The words that take part (an address and a first field name), in table order.
std::vector<ConfigWordValue> ProjectConfigWords(const ConfigBitTable& table, const std::string& deviceName);

// The "__CONFIG" line of one word.
std::string ConfigLine(const ConfigWordValue& word);

// The errors of the words' problems, each naming its word; the project's
// check posts them.
std::vector<std::string> ConfigWordErrors(const ProjectModel& m);

// Appends the "__CONFIG" lines.
void WriteConfigWords(Compiler& c);

}  // namespace veldrano::compiler
