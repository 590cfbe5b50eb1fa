#pragma once
// The directive table: every spelling with its operand rule, label rule,
// handler and generates-code flag, sorted by name in byte order.
#include <span>
#include <string_view>

namespace halvoren {

enum class OperandRule : unsigned char { Required = 0, None = 1, Optional = 2 };

// One handler per row of spellings that share it.
enum class DirectiveId : unsigned char {
  Define,
  Else,
  Endif,
  If,
  Ifdef,
  Ifndef,
  Include,
  Undefine,
  Endw,
  Local,
  Set,
  While,
  AccessOvr,
  Bankisel,
  Banksel,
  Cblock,
  Code,
  CodePack,
  Config,
  Constant,
  Da,
  Data,
  Db,
  De,
  Dt,
  End,
  Endc,
  Endm,
  Equ,
  Error,
  Errorlevel,
  Exitm,
  Expand,
  Extern,
  Fill,
  Global,
  Idata,
  IdataAcs,
  List,
  Macro,
  Messg,
  Noexpand,
  Nolist,
  Org,
  Page,
  Pagesel,
  Pageselw,
  Processor,
  Radix,
  Res,
  Space,
  Subtitle,
  Title,
  Udata,
  UdataAcs,
  UdataOvr,
  UdataShr,
  Variable,
  Zudirect,
  Badram,
  Badrom,
  UConfig,
  Idlocs,
  Maxram,
  Maxrom
};

struct DirectiveDef {
  std::string_view name;  // upper case, with its "#", "." or "__"
  OperandRule operandRule;
  bool labelAllowed;      // the label is handed to the handler
  DirectiveId handler;
  bool generatesCode;
};

std::span<const DirectiveDef> DirectiveTable();
// 1-based index of the name (any case, cut to 32), or 0.
int FindDirective(std::string_view name);
const DirectiveDef& DirectiveAt(int index);
bool DirectiveGeneratesCode(int index);

}  // namespace halvoren
