#pragma once
// Store rules that many rows share: a text kept as chosen, a "True"/"False"
// flag, a list position.
#include <cstdint>
#include <functional>
#include <string>

#include "veldrano/sheet/page_catalogue.h"
#include "veldrano/project/model/project_model.h"

namespace veldrano::sheet {

template <typename T>
using ModelField = std::function<T&(ProjectModel&)>;

// The field takes the value text unchanged.
StoreRule TextRule(std::string rowName, ModelField<std::string> field);

// The field takes `whenTrue` for a text that reads as true, 0 for one that
// reads as false; another text stores nothing.
StoreRule FlagRule(std::string rowName, ModelField<int16_t> field, int16_t whenTrue);
// A bool field: true or false as the text reads; another text stores nothing.
StoreRule FlagRule(std::string rowName, ModelField<bool> field);

// The field takes the chosen item's 0-based position; a typed value (no
// position) stores nothing.
StoreRule PositionRule(std::string rowName, ModelField<int16_t> field);

}  // namespace veldrano::sheet
