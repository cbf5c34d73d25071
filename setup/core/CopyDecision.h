#pragma once

#include <string>
#include <vector>

namespace snvsetup {

class SetupSystem;

struct CopyDecision {
  bool copy = true;
  // Older font files of the same voice under other names, to delete before
  // the copy.
  std::vector<std::string> replacedFonts;
};

// Whether the source replaces the target:
// - a speech font whose target does not exist replaces the other fonts of
//   the target's directory with the same identity, unless one of them is
//   newer than it (then nothing is copied or deleted);
// - a target that is a speech font is replaced only by a speech font that
//   is not older;
// - else a source whose version resource is older than the target's does
//   not replace it; everything else does.
CopyDecision DecideCopy(const std::string& source, const std::string& target, SetupSystem& system);

}  // namespace snvsetup
