#pragma once

#include "engine/fonts/Component.h"

// The rule-set chunks of TextFXBase, PreParserBase and PhonFXBase ("TXFX",
// "PREP", "PHFX") are taken by one rule: a rule text counts only under
// interface version "1000", and a chunk without rule text is refused.

namespace snv {

class Base;
class ChunkNode;

// Whether the chunk has "IVER" "1000" and a "DATA" rule text that does not
// end at its first byte.
bool HoldsRuleText(ChunkNode& chunk);

// LoadChunk of a rule-set module. A chunk of the list's id whose UUID is
// held makes that component current again (1); a new one is taken and made
// current when it holds rule text (1), else refused (0, StatusBadData).
// Other chunks go to module.PassChunk.
int LoadRuleSetChunk(Base& module, ComponentList& components, ChunkNode* chunk);

}  // namespace snv
