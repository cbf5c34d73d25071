#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/framework/Uuid.h"
#include "engine/text/DecisionTrees.h"
#include "engine/text/ParserCode.h"
#include "engine/text/ParserForm.h"
#include "engine/text/ParserLexicon.h"
#include "engine/text/ParserSounds.h"

// One parser data component: copies of the subchunks of a "PARS" chunk and
// the tables read from them. Whether it can analyse is worked out once, on
// first use after loading: the letter tree must be larger than 32 bytes,
// DATA, CFMT, CODE and ASSE not empty, a feature record smaller than CELL,
// and the CODE and ASSE headers readable (CODE version 3 or more).

namespace snv {

class ChunkNode;

class ParserData {
 public:
  explicit ParserData(const Uuid& uuid) : uuid_(uuid) {}
  ParserData(const ParserData&) = delete;
  ParserData& operator=(const ParserData&) = delete;

  const Uuid& Id() const { return uuid_; }

  // Steps 3-6 of loading: reset, copy the subchunks, read FORM. 0 when a
  // required subchunk is missing or FORM is not format 2 (the component then
  // analyses nothing); the status says why.
  int Load(ChunkNode& chunk);

  // Whether the component can analyse; decided on the first call.
  bool Ready();
  // Why it cannot ("" while it can or it is not decided yet).
  const char* Fault() const { return fault_; }

  // Whether FORM was read. A current component answers the character
  // operations from its tables either way: after a failed FORM they are the
  // reset ones (identity map, every class 0).
  bool HasCharacterTables() const { return formRead_; }
  const ParserForm& Form() const { return form_; }
  const LexiconView& Lexicon() const { return lexicon_; }
  const ParserCode& Code() const { return code_; }
  const ParserSounds& Sounds() const { return sounds_; }
  bool HasTrees() const { return trees_.usable; }
  const TreeHeader& Trees() const { return trees_; }
  const std::vector<uint8_t>& TreeBytes() const { return dtre_; }

 private:
  enum class Readiness { Unknown, Ready, Unusable };

  void Reset();
  bool Decide();

  Uuid uuid_;
  std::vector<uint8_t> tree_, toke_, data_, phon_, cfmt_, cell_, code_bytes_, asse_, dtre_;
  bool loaded_ = false;
  bool formRead_ = false;
  Readiness readiness_ = Readiness::Unknown;
  const char* fault_ = "";
  ParserForm form_;
  LexiconView lexicon_;
  ParserCode code_;
  ParserSounds sounds_;
  TreeHeader trees_;
};

}  // namespace snv
