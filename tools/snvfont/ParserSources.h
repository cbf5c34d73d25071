#pragma once

#include "tools/snvfont/PayloadCompiler.h"

// The readable sources of the parser data, one per subchunk of "PARS" (the
// lexicon one for its five subchunks together); see README.md, "Parser
// data".

namespace snvfont {

PayloadCompiler ParserFormCompiler();        // FORM: "form"
PayloadCompiler ParserFeatureCompiler();     // CFMT: "features"
PayloadCompiler ParserCodeCompiler();        // CODE: "programs"
PayloadCompiler ParserSoundCompiler();       // ASSE: "sounds"
PayloadCompiler ParserTreeCompiler();        // DTRE: "trees"
GroupCompiler ParserLexiconCompiler();       // TREE TOKE DATA PHON CELL: "lexicon"

}  // namespace snvfont
