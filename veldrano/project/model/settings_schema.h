#pragma once
// The project settings as one table: every setting of the settings file is a
// row naming its record, its member, how it is written and read, its
// new-project value and its key in the older INI form. The writer, both
// readers and the defaults walk this table.
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "veldrano/project/model/project_model.h"

namespace veldrano::settings {

// Where a row is, inside its block's repeat (a, b) and its element range (i).
struct Pos {
  int a = 0;
  int b = 0;
  int i = 0;
};

// A setting's storage; monostate: the row has no setting at this position.
using Slot = std::variant<std::monostate, uint8_t*, int16_t*, int32_t*, double*, bool*, std::string*>;
using SlotAt = Slot (*)(ProjectModel&, const Pos&);

// How a value is written: Text unchanged; Number decimal ("-" before a
// negative value); BlankNumber as Number with a blank before a value of zero or
// above; Truth "True"/"False"; Empty an empty field; None not in the file. A
// bool member written as a number is -1 when true, 0 when false.
enum class Form { None, Text, Number, BlankNumber, Truth, Empty };

// How a value is read. In the settings file a value that does not convert
// leaves the setting alone; in the older form it ends the read.
enum class Rule {
  None,
  Text,               // trimmed in the settings file, as stored in the older form
  KeyCode,            // as Text, but one blank alone is a key's code of a blank
  Byte,               // leading number, 0..255
  Integer,            // leading number, 16 bits
  Long,               // leading number, 32 bits
  Real,               // leading number; never fails
  StrictByte,         // the whole text a number, 0..255
  StrictInteger,      // the whole text a number, 16 bits
  Truth,              // "True"/"False" or a number: -1/0
  Flag,               // -1 when the leading number is not 0; never fails
  PositiveByte,       // a leading number above zero as Byte; else left alone
  TextOrFallback,     // older form: an empty text reads as the fallback
  RealIfPositive,     // older form: above zero the whole text a number, else the fallback
  IntegerIfPositive,  // older form: above zero the leading number, else the fallback
};

// When the row's initial value is set: never, by ClearProjectSettings (a new
// project), or also by SetProjectDefaults (start-up).
enum class When { Keep, NewProject, StartUp };

struct SettingRow {
  std::string tag;  // record tag; "{a}" is the block's name for a
  std::string key;  // empty: an unkeyed record; "{a}", "{b}", "{i}" take the position
  int from = 0;     // elements i = from .. to-1
  int to = 1;
  SlotAt at = nullptr;
  std::string label;  // the setting's name where a refused save names it
  Form form = Form::None;
  Rule rule = Rule::None;
  std::string fallback;  // read value empty or not above zero: this instead
  bool hasFallback = false;
  When when = When::NewProject;
  std::string initial;  // "": zero or empty
  // The older INI form: key ("{A}" is the block's older name for a), rule,
  // value of an absent key, and place in the read order within its section:
  // units in ascending order; rows of one unit are read together element by
  // element.
  std::string oldKey;
  Rule oldRule = Rule::None;
  std::string oldAbsent;
  int oldUnit = 0;
  int oldSub = 0;
  // Whether the value at a position is the user's choice; null: always. A
  // value the program derives from others is stored but never a change.
  bool (*chosen)(const ProjectModel&, const Pos&) = nullptr;
  // A text's value where spellings differ but mean one value; null: the text.
  std::string (*meaning)(const std::string&) = nullptr;

  bool keyHasElement() const { return key.find("{i}") != std::string::npos; }
};

// Rows repeated over a = 0..outer-1 and b = 0..inner-1, in that order.
struct SettingsBlock {
  int outer = 1;
  int inner = 1;
  std::vector<SettingRow> rows;
  std::vector<std::string> names;     // "{a}" in tags and keys, when not the number
  std::vector<std::string> oldNames;  // "{A}" in older keys
  std::string oldSection;             // the older form's section, when not the row's tag
  int clearedOuter = -1;              // a new project resets a < clearedOuter only (-1: all)
};

const std::vector<SettingsBlock>& Schema();

// One field of a record: the row and where in its repeat and range.
struct FieldRef {
  const SettingsBlock* block;
  const SettingRow* row;
  Pos pos;
  Slot at(ProjectModel& model) const { return row->at == nullptr ? Slot{} : row->at(model, pos); }
};

// The records of the settings file in order, with their fields; a record
// with an empty key is unkeyed.
struct RecordLayout {
  std::string tag;
  std::string key;
  std::vector<FieldRef> fields;
};
const std::vector<RecordLayout>& Layout();

// A pattern with "{a}", "{b}", "{i}", "{A}" replaced.
std::string Expand(const std::string& pattern, const SettingsBlock& block, const Pos& p);

// Stores a read value: numbers into numeric slots (bool: not zero), texts into
// text slots; other slots stay as they are.
void Store(const Slot& slot, double value);
void StoreText(const Slot& slot, const std::string& text);

// Sets a slot from text: a number for numeric slots; "" gives zero or empty.
void Assign(const Slot& slot, const std::string& text);

// True when the value is empty (text) or not above zero (number).
bool NeedsFallback(const Slot& slot);

// Applies the initial values of the rows set at `when` (and of StartUp rows
// when `when` is NewProject).
void ApplyInitialValues(ProjectModel& model, When when, const std::string& tagPrefix = "");

}  // namespace veldrano::settings
