/*
 * Keeps the live symbols and decides whether a definition creates one, changes one or is reported
 * as an error. Names are cut and hashed, index_ turns the hash into an entry number, and entries_
 * holds the nodes; those numbers hold until Compact drops entries and rebuilds the index. Look-ups
 * try the numbered macro-local forms before the plain name, and the counts in localBases_ spare
 * names that have none. Definitions, removals and purges that drop entries make Sorted rebuild its
 * cached list.
 */
#include "halvoren/eval/symbol_table.h"

#include <algorithm>

#include "halvoren/source/text_utils.h"

namespace halvoren {
namespace {

// Operator words no symbol may take (LOW only where names are strict).
constexpr std::string_view kOperatorWords[] = {
    "UPPER",     "HIGH",       "PAGE",        "BANK",      "SCNSTART_LOW", "SCNSTART_HIGH",
    "SCNSTART_UPPER", "SCNEND_LOW", "SCNEND_HIGH", "SCNEND_UPPER", "SCNSZ_LOW", "SCNSZ_HIGH", "SCNSZ_UPPER"};

std::string_view Cut(std::string_view name) { return name.substr(0, std::min(name.size(), kNameLimit)); }

bool IsDefaultSectionName(std::string_view name) {
  return name == ".text" || name == ".idata" || name == ".udata" || name == ".udata_shared";
}

}  // namespace

SymbolTable::SymbolTable(AssemblerState& state, Diagnostics& diag, const EvalContext& context,
                         OutputStreamer& streams)
    : state_(state), diag_(diag), context_(context), streams_(streams) {}

bool SymbolTable::IsLegalSymbolName(std::string_view text, bool strict) const {
  if (text.empty()) return false;
  const std::string_view cut = Cut(text);
  if (strict && SameUpper(cut, "LOW")) return false;
  for (auto word : kOperatorWords)
    if (SameUpper(cut, word)) return false;
  if (!IsIdentStart(static_cast<unsigned char>(text[0]))) return false;
  // The whole text is checked, not the cut one, so a bad character past the name limit still makes
  // the name illegal.
  for (unsigned char c : text)
    if (!IsIdentChar(c)) return false;
  return !strict || !context_.IsReservedOpcode(cut);
}

std::int32_t SymbolTable::Lookup(std::string_view name, std::uint32_t hash) const {
  return index_.Find(name, hash, [this](std::uint32_t i) { return entries_[i].Name(); });
}

std::int32_t SymbolTable::Lookup(std::string_view name) const { return Lookup(name, NameIndex::Hash(name)); }

SymbolNode* SymbolTable::FindSymbolExact(std::string_view name) {
  const std::int32_t i = Lookup(Cut(name));
  return i < 0 ? nullptr : &entries_[i].node;
}

// X in expansion 12 is looked up as _12X. The built name is cut as stored names are, or a long one
// could not match.
std::int32_t SymbolTable::LookupLocalForm(std::string_view name, int expansion) {
  scratch_.clear();
  scratch_ += '_';
  scratch_ += std::to_string(expansion);
  scratch_ += name;
  return Lookup(Cut(scratch_));
}

// Tries the current expansion, then expansion 0, then the plain name: in expansion 12, X is sought
// as _12X, _0X and X. On a local hit `name` is pointed at the entry's own characters, because
// scratch_ is overwritten by the next local look-up. A miss leaves `name` as it was, so the
// caller's hash still fits it.
std::int32_t SymbolTable::FindEntry(std::string_view& name, std::uint32_t hash) {
  if (MayHaveLocalForms(name)) {
    std::int32_t i = -1;
    if (state_.MacroDepth > 0) i = LookupLocalForm(name, state_.ExpansionNumber[state_.MacroDepth]);
    if (i < 0) i = LookupLocalForm(name, 0);
    if (i >= 0) {
      name = entries_[i].Name();
      return i;
    }
  }
  return Lookup(name, hash);
}

SymbolNode* SymbolTable::FindSymbol(std::string_view& name) {
  name = Cut(name);
  const std::int32_t i = FindEntry(name, NameIndex::Hash(name));
  return i < 0 ? nullptr : &entries_[i].node;
}

// The name must be cut and not indexed yet; neither is checked here. The returned reference
// outlasts later insertions, since entries_ does not move its elements as it grows.
SymbolNode& SymbolTable::Insert(std::string_view name, std::uint32_t hash) {
  Entry& e = entries_.emplace_back();
  e.hash = hash;
  e.size = static_cast<std::uint8_t>(name.size());
  name.copy(e.name.data(), name.size());
  index_.Insert(e.hash, static_cast<std::uint32_t>(entries_.size() - 1));
  ++live_;
  sortedValid_ = false;
  NoteLocalForm(name, 1);
  return e.node;
}

void SymbolTable::DefineSymbol(std::string_view rawName, int type, std::int32_t value) {
  // The two define kinds follow the loose rules, so LOW or an opcode name may be a define but not
  // a label.
  const bool strict = type != sym::kDefineWithParams && type != sym::kDefine;
  if (!IsLegalSymbolName(rawName, strict) && !(type == sym::kSection && IsDefaultSectionName(rawName))) {
    diag_.Report(121, rawName);
    return;
  }
  std::string_view name = Cut(rawName);
  const std::uint32_t hash = NameIndex::Hash(name);
  const std::int32_t found = FindEntry(name, hash);
  SymbolNode* node = found < 0 ? nullptr : &entries_[found].node;
  sortedValid_ = false;  // the sorted list holds copies of the nodes

  const bool objectEntry = type == sym::kLabel || type == sym::kExternal || type == sym::kSection;
  std::int32_t objectIndex = -1;
  // The streamer gets the label before the redefinition rules run, because its index is needed
  // both for a fresh entry and for a local that turns into a label.
  if (state_.ObjectMode && state_.PassOne) {
    if (objectEntry && !(state_.SectionNameMode && node)) objectIndex = streams_.Label(std::string(name), type, value);
    if (type == sym::kGlobal && node && node->objectIndex == -1) diag_.Report(113, name);
  }
  if (state_.ObjectMode && !state_.PassOne && type == sym::kLabel && state_.CurrentSection == 0)
    diag_.Report(150);

  if (node) {
    // A constant may be defined again with its own value. It then reaches the last branch and
    // takes the new type, so constant 5 defined as variable 5 becomes a variable.
    if ((node->type == sym::kExternal && type != sym::kExternal) ||
        (node->type == sym::kConstant && value != node->value)) {
      diag_.Report(115, "\"" + std::string(name) + "\" or redefining symbol that cannot be redefined");
    } else if (type == sym::kGlobal) {
      if (node->type != sym::kLabel)
        diag_.Report(156, name);
      else if (node->objectIndex >= 0)
        streams_.LabelGlobal(node->objectIndex);
    } else if (node->type == sym::kLabel) {
      // A label keeps its first value and type; a different value is only reported. Labels survive
      // PurgeForSecondPass, so an address that shifts between passes shows up here.
      if (value != node->value && !(type == sym::kLocal && value == 0)) diag_.Report(116, name);
    } else {
      // A name first entered as a local has no object index, so it takes the one of its label now,
      // with the section.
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
    SymbolNode& fresh = Insert(name, hash);
    fresh.type = type;
    fresh.value = value;
    if (state_.ObjectMode && state_.PassOne && objectEntry) {
      fresh.section = state_.CurrentSection;
      fresh.objectIndex = objectIndex;
    }
  }
  streams_.Reference(name, ReferenceKind::Definition);
}

void SymbolTable::DefineLabelHere(std::string_view name) {
  std::uint32_t lc = state_.LocationCounter;
  // With AddressUnit 1 the counter is halved: 8 gives the label value 4.
  DefineSymbol(name, sym::kLabel, static_cast<std::int32_t>(state_.AddressUnit == 1 ? lc >> 1 : lc));
}

std::int32_t SymbolTable::SymbolValue(std::string_view name) {
  SymbolNode* node = FindSymbol(name);
  streams_.Reference(name, ReferenceKind::Use);
  if (node) return node->value;
  diag_.Report(113, name);
  return 0;
}

int SymbolTable::SymbolType(std::string_view name) {
  SymbolNode* node = FindSymbol(name);
  return node ? node->type : sym::kAbsent;
}

// Looks for the exact name only, so a symbol stored just in a local form counts as undefined. The
// use is recorded either way.
bool SymbolTable::SymbolDefined(std::string_view name) {
  streams_.Reference(Cut(name), ReferenceKind::Use);
  return FindSymbolExact(name) != nullptr;
}

void SymbolTable::RemoveSymbol(std::string_view name) {
  if (!FindSymbol(name)) return;
  // FindSymbol has rewritten `name` to the stored form, so the exact look-up gives the number of
  // that same entry.
  const std::int32_t i = Lookup(name);
  Entry& e = entries_[i];
  NoteLocalForm(e.Name(), -1);
  index_.Erase(e.hash, static_cast<std::uint32_t>(i));
  // The entry is only marked: taking it out would shift the numbers of later entries, which index_
  // holds. Defining the name again appends a new entry.
  e.removed = true;
  --live_;
  sortedValid_ = false;
}

// Kept entries move down to fill the gaps, which changes their numbers and spoils node pointers
// and name views handed out before. The index and the base counts are therefore rebuilt from
// nothing.
template <class Keep>
void SymbolTable::Compact(Keep keep) {
  const std::size_t before = entries_.size();
  entries_.erase_if([&](const Entry& e) { return e.removed || !keep(e); });
  if (entries_.size() == before) return;  // nothing went: index and bases stand
  ForgetLocalBases();
  sortedValid_ = false;
  index_.Reset(entries_.size());
  for (std::uint32_t i = 0; i < entries_.size(); ++i) {
    index_.Insert(entries_[i].hash, i);
    NoteLocalForm(entries_[i].Name(), 1);
  }
  live_ = entries_.size();
}

// Variables, defines, macros and locals go. The kinds that stay let DefineSymbol compare their
// second-pass values with the first.
void SymbolTable::PurgeForSecondPass() {
  Compact([](const Entry& e) {
    const int t = e.node.type;
    return t == sym::kLabel || t == sym::kConstant || t == sym::kExternal || t == sym::kSection;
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
  // The length and first-character bits stay set when a base disappears, until ForgetLocalBases,
  // so a match is only a hint and the map decides.
  const bool shapeKnown = ((baseLengths_ >> name.size()) & 1) != 0 &&
                          (name.empty() || baseFirstChars_[static_cast<unsigned char>(name[0])]);
  return shapeKnown && localBases_.contains(name);
}

// Each stored name must be counted once and taken back once, or FindEntry could skip a form that
// exists. _12X and _0X both count under X, which stays in the map until both are gone.
void SymbolTable::NoteLocalForm(std::string_view name, int change) {
  if (!IsLocalForm(name)) return;
  const std::string_view base = LocalFormBase(name);
  auto it = localBases_.find(base);
  if (it == localBases_.end()) {
    it = localBases_.emplace(std::string(base), 0).first;
    if (base.size() < 64) baseLengths_ |= std::uint64_t{1} << base.size();
    if (!base.empty()) baseFirstChars_.set(static_cast<unsigned char>(base[0]));
  }
  it->second += change;
  if (it->second <= 0) localBases_.erase(it);
}

void SymbolTable::PurgeLocalNames() {
  // A name goes when it begins with "_" and some expansion number 0..highest;
  // the shortest such prefix is its first digit.
  const int highest = state_.MacroCallCounter;
  // With a highest number of 3, _1abc and _12LOC both go while _4X stays, whatever the symbol's
  // kind. From 9 on, every name that begins with an underscore and a digit goes.
  Compact([highest](const Entry& e) {
    const std::string_view n = e.Name();
    return !(n.size() >= 2 && n[0] == '_' && IsDigit(static_cast<unsigned char>(n[1])) && n[1] - '0' <= highest);
  });
}

// An argument is written in the caller's terms, so the expansion one level up counts, or 0 outside
// macros. With expansion 12 and _12X stored, X+1 becomes _12X+1.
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
      if (text.size() - ident.size() + local.size() > LineLimit(state_)) diag_.Report(148);
      text.replace(i, ident.size(), local);
      // Stepping past the inserted name keeps it from being looked at again.
      i += local.size();
    } else {
      if (FindSymbolExact(ident)) streams_.Reference(Cut(ident), ReferenceKind::Use);
      i = end;
    }
  }
}

const std::vector<SortedSymbol>& SymbolTable::Sorted() const {
  if (sortedValid_) return sorted_;
  // The names are copied side by side first: sorting and listing then read
  // a small block of memory instead of the whole table.
  std::size_t nameBytes = 0;
  for (std::size_t i = 0; i < entries_.size(); ++i)
    if (!entries_[i].removed) nameBytes += entries_[i].size;
  sortedNames_.clear();
  // The views in sorted_ point into this string, so it must not reallocate while names are
  // appended; reserving the exact total first ensures that.
  sortedNames_.reserve(nameBytes);
  sorted_.clear();
  sorted_.reserve(live_);
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const Entry& e = entries_[i];
    if (e.removed) continue;
    const std::size_t at = sortedNames_.size();
    sortedNames_.append(e.Name());
    sorted_.push_back({std::string_view(sortedNames_).substr(at, e.size), e.node});
  }
  std::sort(sorted_.begin(), sorted_.end(), [](const SortedSymbol& a, const SortedSymbol& b) { return a.name < b.name; });
  sortedValid_ = true;
  return sorted_;
}

}  // namespace halvoren
