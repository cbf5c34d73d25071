/*
 * Turns a fragment list into text lines, so that tests can compare whole lists as strings.
 * FragmentLines walks the linked list, writes the part that depends on the action, and lets
 * StateText append what differs from DefaultSpeakState.
 */
#pragma once

#include <string>
#include <vector>

#include "tools/enginehost/FragmentList.h"
#include "tools/enginehost/Utf16.h"

// A fragment list as lines a person can check: the action, the source
// offset, the text, then what the state holds apart from the defaults.
//   speak@7 "Hallo " rate=3 pitch=-2 volume=40 emphasis lang=0807
//   silence@20 300ms
//   pronounce@40 [68 61 6c]

namespace sonvel::test {

// A state equal to the defaults gives an empty string. The order of the parts is fixed, since
// expected lines are compared as whole strings.
inline std::string StateText(const SPVSTATE& state) {
  SPVSTATE normal = DefaultSpeakState();
  std::string text;
  if (state.RateAdj != normal.RateAdj) text += " rate=" + std::to_string(state.RateAdj);
  if (state.PitchAdj.MiddleAdj != normal.PitchAdj.MiddleAdj)
    text += " pitch=" + std::to_string(state.PitchAdj.MiddleAdj);
  if (state.PitchAdj.RangeAdj != normal.PitchAdj.RangeAdj) text += " range=" + std::to_string(state.PitchAdj.RangeAdj);
  if (state.Volume != normal.Volume) text += " volume=" + std::to_string(state.Volume);
  if (state.EmphAdj != 0) text += " emphasis";
  if (state.LangID != normal.LangID) {
    // LangID has 16 bits, so four hex digits and the closing zero fit.
    char language[8];
    std::snprintf(language, sizeof language, "%04x", state.LangID);
    text += std::string(" lang=") + language;
  }
  return text;
}

// The lines come out in list order, one for each fragment.
inline std::vector<std::string> FragmentLines(FragmentList& list) {
  std::vector<std::string> lines;
  for (const SPVTEXTFRAG* fragment = list.Head(); fragment != nullptr; fragment = fragment->pNext) {
    const SPVSTATE& state = fragment->State;
    std::string at = "@" + std::to_string(fragment->ulTextSrcOffset);
    std::string text = "\"" + Utf8FromUtf16(fragment->pTextStart, fragment->ulTextLen) + "\"";
    std::string line;
    switch (state.eAction) {
      case SPVA_Speak: line = "speak" + at + " " + text; break;
      case SPVA_SpellOut: line = "spell" + at + " " + text; break;
      case SPVA_Bookmark: line = "bookmark" + at + " " + text; break;
      case SPVA_Silence: line = "silence" + at + " " + std::to_string(state.SilenceMSecs) + "ms"; break;
      case SPVA_Pronounce: {
        line = "pronounce" + at + " [";
        // Phone IDs end with a zero. A null pointer gives empty brackets.
        for (const SPPHONEID* phone = state.pPhoneIds; phone != nullptr && *phone != 0; ++phone) {
          char code[8];
          // The space goes before all phones but the first, giving [68 61 6c]. The longest piece
          // is a space, four digits and the closing zero, six of the eight bytes.
          std::snprintf(code, sizeof code, "%s%02x", phone == state.pPhoneIds ? "" : " ", *phone);
          line += code;
        }
        line += "]";
        break;
      }
      // An action without a case here still gives a line, with its number in place of a name.
      default: line = "action" + std::to_string(state.eAction) + at; break;
    }
    lines.push_back(line + StateText(state));
  }
  return lines;
}

}  // namespace sonvel::test
