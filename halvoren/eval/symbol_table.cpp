#include "halvoren/eval/symbol_table.h"

#include <algorithm>

#include "halvoren/source/text_utils.h"

namespace halvoren {
namespace {

constexpr std::string_view kSectionOperators[] = {
    "SCNSTART_LOW", "SCNSTART_HIGH", "SCNSTART_UPPER", "SCNEND_LOW", "SCNEND_HIGH",
    "SCNEND_UPPER", "SCNSZ_LOW",     "SCNSZ_HIGH",     "SCNSZ_UPPER"};

std::string_view Cut(std::string_view name) { return name.substr(0, std::min(name.size(), kNameLimit)); }

bool IsDefaultSectionName(std::string_view name) {
  return name == ".text" || name == ".idata" || name == ".udata" || name == ".udata_shared";
}

}  // namespace

SymbolTable::SymbolTable(AssemblerState& state, Diagnostics& diag, const EvalContext& context,
                         OutputStreamer& streams)
    : state_(state), diag_(diag), context_(context), streams_(streams) {
  table_.reserve(4096);
}

bool SymbolTable::IsLegalSymbolName(std::string_view text, bool strict) const {
  if (text.empty()) return false;
  std::string upper = UpperCase(Cut(text));
  if (strict && upper == "LOW") return false;
  if (upper == "UPPER" || upper == "HIGH" || upper == "PAGE" || upper == "BANK") return false;
  for (auto op : kSectionOperators)
    if (upper == op) return false;
  if (!IsIdentStart(static_cast<unsigned char>(text[0]))) return false;
  for (unsigned char c : text)
    if (!IsIdentChar(c)) return false;
  if (strict && context_.IsReservedOpcode(upper)) return false;
  return true;
}

SymbolNode* SymbolTable::FindSymbolExact(std::string_view name) {
  auto it = table_.find(Cut(name));
  return it == table_.end() ? nullptr : &it->second;
}

SymbolNode* SymbolTable::FindLocalForm(std::string_view name, int expansion, std::string& out) {
  out.clear();
  out += '_';
  out += std::to_string(expansion);
  out += name;
  return FindSymbolExact(out);
}

SymbolNode* SymbolTable::FindSymbol(std::string& name) {
  if (!MayHaveLocalForms(name)) return FindSymbolExact(name);
  if (state_.MacroDepth > 0) {
    if (SymbolNode* n = FindLocalForm(name, state_.ExpansionNumber[state_.MacroDepth], scratch_)) {
      name.assign(Cut(scratch_));
      return n;
    }
  }
  if (SymbolNode* n = FindLocalForm(name, 0, scratch_)) {
    name.assign(Cut(scratch_));
    return n;
  }
  return FindSymbolExact(name);
}

void SymbolTable::DefineSymbol(std::string_view rawName, int type, std::int32_t value) {
  const bool strict = type != sym::kDefineWithParams && type != sym::kDefine;
  if (!IsLegalSymbolName(rawName, strict) && !(type == sym::kSection && IsDefaultSectionName(rawName))) {
    diag_.Report(121, rawName);
    return;
  }
  std::string name(Cut(rawName));
  SymbolNode* node = FindSymbol(name);

  const bool objectEntry = type == sym::kLabel || type == sym::kExternal || type == sym::kSection;
  std::int32_t objectIndex = -1;
  if (state_.ObjectMode && state_.PassOne) {
    if (objectEntry && !(state_.SectionNameMode && node)) objectIndex = streams_.Label(name, type, value);
    if (type == sym::kGlobal && node && node->objectIndex == -1) diag_.Report(113, name);
  }
  if (state_.ObjectMode && !state_.PassOne && type == sym::kLabel && state_.CurrentSection == 0)
    diag_.Report(150);

  if (node) {
    if ((node->type == sym::kExternal && type != sym::kExternal) ||
        (node->type == sym::kConstant && value != node->value)) {
      diag_.Report(115, "\"" + name + "\" or redefining symbol that cannot be redefined");
    } else if (type == sym::kGlobal) {
      if (node->type != sym::kLabel)
        diag_.Report(156, name);
      else if (node->objectIndex >= 0)
        streams_.LabelGlobal(node->objectIndex);
    } else if (node->type == sym::kLabel) {
      if (value != node->value && !(type == sym::kLocal && value == 0)) diag_.Report(116, name);
    } else {
      if (node->type == sym::kLocal && type == sym::kLabel && objectIndex >= 0) {
        node->objectIndex = objectIndex;
        node->section = state_.CurrentSection;
      }
      node->type = type;
      node->value = value;
    }
  } else if (type == sym::kGlobal) {
    diag_.Report(113, name);
  } else {
    SymbolNode fresh;
    fresh.type = type;
    fresh.value = value;
    if (state_.ObjectMode && state_.PassOne && objectEntry) {
      fresh.section = state_.CurrentSection;
      fresh.objectIndex = objectIndex;
    }
    table_.emplace(name, fresh);
    sortedValid_ = false;
    NoteLocalForm(name, 1);
  }
  streams_.Reference(name, ReferenceKind::Definition);
}

void SymbolTable::DefineLabelHere(std::string_view name) {
  std::uint32_t lc = state_.LocationCounter;
  DefineSymbol(name, sym::kLabel, static_cast<std::int32_t>(state_.AddressUnit == 1 ? lc >> 1 : lc));
}

std::int32_t SymbolTable::SymbolValue(std::string_view rawName) {
  std::string name(Cut(rawName));
  SymbolNode* node = FindSymbol(name);
  streams_.Reference(name, ReferenceKind::Use);
  if (node) return node->value;
  diag_.Report(113, name);
  return 0;
}

int SymbolTable::SymbolType(std::string_view rawName) {
  std::string name(Cut(rawName));
  SymbolNode* node = FindSymbol(name);
  return node ? node->type : sym::kAbsent;
}

bool SymbolTable::SymbolDefined(std::string_view name) {
  streams_.Reference(Cut(name), ReferenceKind::Use);
  return FindSymbolExact(name) != nullptr;
}

void SymbolTable::RemoveSymbol(std::string_view rawName) {
  std::string name(Cut(rawName));
  if (FindSymbol(name) && table_.erase(name)) {
    NoteLocalForm(name, -1);
    sortedValid_ = false;
  }
}

void SymbolTable::PurgeForSecondPass() {
  // The walk that purges also counts the local forms that stay.
  localBases_.clear();
  sortedValid_ = false;
  std::erase_if(table_, [this](const auto& kv) {
    int t = kv.second.type;
    const bool purged = !(t == sym::kLabel || t == sym::kConstant || t == sym::kExternal || t == sym::kSection);
    if (!purged) NoteLocalForm(kv.first, 1);
    return purged;
  });
}

std::string_view SymbolTable::LocalFormBase(std::string_view name) {
  std::size_t i = 1;
  while (i < name.size() && IsDigit(static_cast<unsigned char>(name[i]))) ++i;
  return name.substr(i);
}

bool SymbolTable::MayHaveLocalForms(std::string_view name) const {
  if (localBases_.empty()) return false;
  // "_", up to ten digits and the name: the local form of a longer name may
  // be cut, so its base tells nothing.
  if (name.size() + 11 > kNameLimit) return true;
  return localBases_.contains(name);
}

void SymbolTable::NoteLocalForm(std::string_view name, int change) {
  if (!IsLocalForm(name)) return;
  const std::string_view base = LocalFormBase(name);
  auto it = localBases_.find(base);
  if (it == localBases_.end()) it = localBases_.emplace(std::string(base), 0).first;
  it->second += change;
  if (it->second <= 0) localBases_.erase(it);
}

void SymbolTable::PurgeLocalNames() {
  // A name goes when it begins with "_" and some expansion number 0..highest;
  // the shortest such prefix is its first digit.
  const int highest = state_.MacroCallCounter;
  localBases_.clear();
  sortedValid_ = false;
  std::erase_if(table_, [this, highest](const auto& kv) {
    const std::string& n = kv.first;
    const bool purged =
        n.size() >= 2 && n[0] == '_' && IsDigit(static_cast<unsigned char>(n[1])) && n[1] - '0' <= highest;
    if (!purged) NoteLocalForm(n, 1);
    return purged;
  });
}

void SymbolTable::RenameCallerLocals(std::string& text) {
  const int depth = state_.MacroDepth - 1;
  const int expansion = depth >= 0 ? state_.ExpansionNumber[depth] : 0;
  std::size_t i = 0;
  while (i < text.size()) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '"' || c == '\'') {
      i = ClosingQuote(text, i) + 1;
      continue;
    }
    if (!IsIdentStart(c)) {
      ++i;
      continue;
    }
    std::size_t end = i + 1;
    while (end < text.size() && IsIdentChar(static_cast<unsigned char>(text[end]))) ++end;
    std::string ident = text.substr(i, end - i);
    std::string local;
    // Only a name with local forms can have this one.
    if (MayHaveLocalForms(ident)) {
      local = "_" + std::to_string(expansion) + ident;
      local = std::string(Cut(local));
    }
    if (!local.empty() && FindSymbolExact(local)) {
      streams_.Reference(local, ReferenceKind::Use);
      if (text.size() - ident.size() + local.size() > kLineLimit) diag_.Report(148);
      text.replace(i, ident.size(), local);
      i += local.size();
    } else {
      if (FindSymbolExact(ident)) streams_.Reference(Cut(ident), ReferenceKind::Use);
      i = end;
    }
  }
}

std::vector<SortedSymbol> SymbolTable::Sorted() const {
  if (!sortedValid_) {
    sorted_.clear();
    sorted_.reserve(table_.size());
    for (const auto& kv : table_) sorted_.push_back(&kv);
    std::sort(sorted_.begin(), sorted_.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
    sortedValid_ = true;
  }
  std::vector<SortedSymbol> out;
  out.reserve(sorted_.size());
  for (const auto* kv : sorted_) out.push_back({kv->first, kv->second});
  return out;
}

}  // namespace halvoren
