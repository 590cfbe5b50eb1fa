#pragma once
#include <cstdint>
#include <string>

namespace veldrano::compiler {

// The label before the test that follows case `caseNumber` (from 0) of SELECT
// `select`: "LABELCAS" & select & caseNumber, with "_" between them from case
// 10 on, so that SELECT 1 case 12 and SELECT 11 case 2 stay apart.
std::string CaseLabel(int32_t select, int32_t caseNumber);

}  // namespace veldrano::compiler
