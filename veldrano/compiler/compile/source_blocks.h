#pragma once
// SUB and FUNCTION blocks as a pass of the compile meets them, line by line:
// the pass a line belongs to, whether a FUNCTION body holds it, the error a
// block's opening line causes and the blocks the source leaves open.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "veldrano/project/model/compiler_records.h"

namespace veldrano::compiler {

struct BlockError {
  long line = 0;
  int text = 0;  // numbered text
};

class SourceBlocks {
 public:
  // Every pass walks the source from its first line with no block open.
  void Restart();
  // The line's first two words, upper case, before its dispatch.
  void Enter(long line, const std::string& word0, const std::string& word1);
  // After the line's dispatch: an END SUB or END FUNCTION closes its block.
  void Leave();

  bool InSub() const { return subDepth_ > 0; }
  bool InFunction() const { return function_.has_value(); }
  // The line of the SUB that holds the line entered last, while InSub().
  long SubLine() const { return subLine_; }
  // The error the line entered last causes (a FUNCTION inside a SUB).
  std::optional<BlockError> LineError() const { return lineError_; }
  // A line of the open SUB that was refused for its END SUB, where END SUB
  // cannot close it (after THEN): the SUB left open adds no error.
  void SayEndOfSub();
  // A SUB heading refused where no SUB can open (after THEN, as ON TIMER's
  // statement) still owes its END SUB: the next END SUB outside every SUB
  // closes it, and has no error of its own.
  void OweEndSub() { ++owedEndSubs_; }
  // A FUNCTION heading refused so owes its END FUNCTION alike.
  void OweEndFunction() { ++owedEndFunctions_; }
  // Whether the line entered last is the END SUB or END FUNCTION of such a heading.
  bool EndsOwedBlock() const { return endsOwedBlock_; }
  // A block line of a SUB, entered (a one-line IF is none): the SUB's blocks
  // as its lines open and close them, each kind counted on its own.
  void FollowSubBlock(BlockKind kind, bool closes);
  // The kinds of the blocks the line entered last, an END SUB, left open in
  // its SUB, one entry a block.
  const std::vector<BlockKind>& LeftOpenAtEndSub() const { return leftOpenAtEndSub_; }
  // A block line inside a FUNCTION, entered: the kind of the block outside
  // the FUNCTION that it closes, when the FUNCTION opened none of its kind
  // still open; nullopt otherwise.
  std::optional<BlockKind> FunctionLineClosesOutside(BlockKind kind, bool closes);
  // After the last line: a SUB or FUNCTION that no END closes, unless an
  // error inside it said so already.
  std::vector<BlockError> LeftOpen() const;

 private:
  struct OpenFunction {
    long line = 0;
    bool inSub = false;
  };
  int subDepth_ = 0;
  long subLine_ = 0;
  bool subFaulted_ = false;
  std::optional<OpenFunction> function_;
  // The blocks of each kind the open FUNCTION opened and has not closed.
  std::array<int, 4> functionBlocks_{};
  std::optional<BlockError> lineError_;
  bool closesSub_ = false;
  bool closesFunction_ = false;
  int owedEndSubs_ = 0;
  int owedEndFunctions_ = 0;
  bool endsOwedBlock_ = false;
  std::array<int, 4> subBlocks_{};
  std::vector<BlockKind> leftOpenAtEndSub_;
};

}  // namespace veldrano::compiler
