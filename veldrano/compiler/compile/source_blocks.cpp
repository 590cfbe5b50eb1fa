/*
 * Tracks open SUB and FUNCTION blocks from the first two words of a line. Enter records an opening
 * at once but only marks an ordinary closing, which Leave then applies, so the closing line itself
 * still counts as inside its block. Calls must therefore come in pairs, with block openings and
 * closings counted between them. LeftOpen judges the state that remains after the last pair.
 */
#include "veldrano/compiler/compile/source_blocks.h"

namespace veldrano::compiler {
namespace {

constexpr int kNestedSubText = 65;    // " Error they are not admitted nestings of SUB"
constexpr int kSyntaxErrorText = 8;   // " Error of syntax"

}  // namespace

void SourceBlocks::Restart() { *this = SourceBlocks{}; }

void SourceBlocks::Enter(long line, const std::string& word0, const std::string& word1) {
  lineError_.reset();
  closesSub_ = false;
  closesFunction_ = false;
  endsOwedBlock_ = false;
  leftOpenAtEndSub_.clear();
  const bool endSub = word0 == "END" && word1 == "SUB";
  if (function_) {
    // A FUNCTION refused inside a SUB ends at that SUB's END SUB, which
    // closes the SUB as well.
    if (!(endSub && function_->inSub)) {
      closesFunction_ = word0 == "END" && word1 == "FUNCTION";
      return;
    }
    // Reset here rather than in Leave, so that the code below handles this END SUB as the SUB's
    // own.
    function_.reset();
  } else if (word0 == "END" && word1 == "FUNCTION" && owedEndFunctions_ > 0) {
    --owedEndFunctions_;
    endsOwedBlock_ = true;
    return;
  } else if (word0 == "FUNCTION") {
    function_ = OpenFunction{line, InSub()};
    functionBlocks_ = {};
    if (InSub()) {
      lineError_ = BlockError{line, kNestedSubText};
      subFaulted_ = true;
    }
    return;
  }
  if (word0 == "SUB") {
    // A SUB inside a SUB is refused by its check; it still owes an END SUB.
    if (InSub()) {
      subFaulted_ = true;
    } else {
      subLine_ = line;
      subFaulted_ = false;
      subBlocks_ = {};
    }
    // A nested SUB raises the depth but keeps the outer subLine_ and block counts: at depth 2 the
    // first END SUB only lowers it to 1, and the second closes the outer SUB.
    ++subDepth_;
  }
  closesSub_ = endSub && InSub();
  if (closesSub_ && subDepth_ == 1) {
    // Counts {2, 0, 1, 0} give the kinds 0, 0, 2: grouped by kind, not in the order opened.
    for (std::size_t kind = 0; kind < subBlocks_.size(); ++kind)
      leftOpenAtEndSub_.insert(leftOpenAtEndSub_.end(), static_cast<std::size_t>(subBlocks_[kind]),
                               static_cast<BlockKind>(kind));
    subBlocks_ = {};
  }
  if (endSub && !InSub() && owedEndSubs_ > 0) {
    --owedEndSubs_;
    endsOwedBlock_ = true;
  }
}

void SourceBlocks::FollowSubBlock(BlockKind kind, bool closes) {
  // Lines in a FUNCTION must not alter the counts of a surrounding SUB.
  if (!InSub() || function_) return;
  int& open = subBlocks_[static_cast<std::size_t>(kind)];
  if (!closes) ++open;
  else if (open > 0) --open;
}

void SourceBlocks::SayEndOfSub() {
  if (InSub()) subFaulted_ = true;
}

std::optional<BlockKind> SourceBlocks::FunctionLineClosesOutside(BlockKind kind, bool closes) {
  int& open = functionBlocks_[static_cast<std::size_t>(kind)];
  // For one kind, open, close, close takes the count 0, 1, 0, and the second close returns the
  // kind. The count never goes below zero.
  if (!closes) ++open;
  else if (open > 0) --open;
  else return kind;
  return std::nullopt;
}

void SourceBlocks::Leave() {
  if (closesSub_) --subDepth_;
  if (closesFunction_) function_.reset();
  // Clearing the marks keeps a repeated Leave from lowering the depth twice.
  closesSub_ = false;
  closesFunction_ = false;
}

std::vector<BlockError> SourceBlocks::LeftOpen() const {
  std::vector<BlockError> open;
  // A FUNCTION inside a SUB is left out because Enter already set its error.
  if (function_ && !function_->inSub) open.push_back({function_->line, kSyntaxErrorText});
  if (InSub() && !subFaulted_) open.push_back({subLine_, kNestedSubText});
  return open;
}

}  // namespace veldrano::compiler
