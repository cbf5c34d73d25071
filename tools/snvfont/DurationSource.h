#pragma once

#include <string>

#include "tools/snvfont/PayloadCompiler.h"

// The source form of a duration model (the SEGS, MODI and TREE leaves of a
// DURA chunk; see README.md, "Duration models"):
//
//   phone a  vowel  1280 320  1.5 2     name, class flags, base, spread, factors
//   phone n  0x1     800 160
//   tree
//   if seg(0).syl:stress == 1            a question and its two answers
//     if seg(+1).phone == n
//       leaf 256
//     else
//       leaf 64
//   else
//     leaf -128
//
// "#" starts a comment.

namespace snvfont {

// The "duration" form of the SEGS, MODI and TREE leaves of DURA chunks.
GroupCompiler DurationSourceCompiler();

}  // namespace snvfont
