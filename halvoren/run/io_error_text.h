#pragma once
// Texts of run-time and input/output error codes.
#include <string>

namespace halvoren {

std::string IoErrorText(int code);

}  // namespace halvoren
