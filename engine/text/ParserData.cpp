/*
 * Copies the subchunks of a component's chunk into vectors it owns and builds the tables that
 * analyses use. Load makes the copies and reads FORM; CODE, ASSE and the tree header wait for the
 * first Ready, whose verdict stands until the next Reset. The lexicon view points into the
 * vectors, so they must not change while it is in use.
 */
#include "engine/text/ParserData.h"

#include <new>

#include "engine/fonts/ChunkNode.h"
#include "engine/framework/Status.h"
#include "engine/framework/Trace.h"

namespace snv {

namespace {

ByteSpan SpanOf(const std::vector<uint8_t>& bytes) { return {bytes.data(), bytes.size()}; }

// A missing subchunk or a container fails. A leaf without data succeeds and leaves `into`
// untouched, so Load has to reset the vectors beforehand; Decide judges later whether an empty one
// matters.
bool CopyLeaf(ChunkNode& chunk, ChunkId id, std::vector<uint8_t>& into) {
  const ChunkNode* leaf = chunk.FindChild(id);
  if (leaf == nullptr || leaf->IsContainer()) return false;
  const Stream& data = leaf->Data();
  if (data.Data() != nullptr) into.assign(data.Data(), data.Data() + data.Length());
  return true;
}

}  // namespace

void ParserData::Reset() {
  for (std::vector<uint8_t>* table : {&tree_, &toke_, &data_, &phon_, &cfmt_, &cell_, &code_bytes_, &asse_, &dtre_})
    table->clear();
  loaded_ = false;
  formRead_ = false;
  readiness_ = Readiness::Unknown;
  fault_ = "";
  form_ = ParserForm();
  lexicon_ = LexiconView();
  code_ = ParserCode();
  sounds_ = ParserSounds();
  trees_ = TreeHeader();
}

int ParserData::Load(ChunkNode& chunk) {
  Reset();
  std::vector<uint8_t> form;
  try {
    const bool all = CopyLeaf(chunk, pars::ChunkIdFORM, form) && CopyLeaf(chunk, pars::ChunkIdTREE, tree_) &&
                     CopyLeaf(chunk, pars::ChunkIdTOKE, toke_) && CopyLeaf(chunk, pars::ChunkIdDATA, data_) &&
                     CopyLeaf(chunk, pars::ChunkIdPHON, phon_) && CopyLeaf(chunk, pars::ChunkIdCFMT, cfmt_) &&
                     CopyLeaf(chunk, pars::ChunkIdCELL, cell_) && CopyLeaf(chunk, pars::ChunkIdCODE, code_bytes_) &&
                     CopyLeaf(chunk, pars::ChunkIdASSE, asse_);
    if (!all) {
      Reset();
      if (TraceOn())
        Trace(TraceFonts, TraceLevelDecisions, "", "PARS %s: a required subchunk is missing\n", FormatGuid(uuid_).c_str());
      lastStatus = StatusBadData;
      return 0;
    }
    // DTRE is optional: the result is ignored, and without it dtre_ stays empty.
    CopyLeaf(chunk, pars::ChunkIdDTRE, dtre_);
  } catch (const std::bad_alloc&) {
    Reset();
    lastStatus = StatusNoMemory;
    return 0;
  }
  // After a failed FORM loaded_ is still false, which Decide reports as "did not load".
  if (!ReadParserForm(form.data(), form.size(), form_)) {
    if (TraceOn()) Trace(TraceFonts, TraceLevelDecisions, "", "PARS %s: FORM is not format 2\n", FormatGuid(uuid_).c_str());
    lastStatus = StatusBadData;
    return 0;
  }
  formRead_ = true;
  loaded_ = true;
  lexicon_ = LexiconView(SpanOf(tree_), SpanOf(toke_), SpanOf(data_), SpanOf(phon_), SpanOf(cell_), SpanOf(cfmt_),
                         form_.cellSize);
  return 1;
}

bool ParserData::Ready() {
  if (readiness_ == Readiness::Unknown) readiness_ = Decide() ? Readiness::Ready : Readiness::Unusable;
  return readiness_ == Readiness::Ready;
}

bool ParserData::Decide() {
  // The tests run in order and the first failure is the one reported. The version test must follow
  // ReadParserCode, which fills code_.
  const char* fault = nullptr;
  if (!loaded_) {
    fault = "did not load";
  } else if (tree_.size() <= pars::MinTreeSize) {
    fault = "has a letter tree of fewer than three nodes";
  } else if (data_.empty() || cfmt_.empty() || code_bytes_.empty() || asse_.empty()) {
    fault = "has an empty DATA, CFMT, CODE or ASSE";
  } else if (form_.cellSize >= cell_.size()) {
    // Equality fails too: with records of 12 bytes, a CELL of 12 is refused and one of 13 passes.
    fault = "has no room in CELL for its feature records";
  } else if (!ReadParserCode(code_bytes_.data(), code_bytes_.size(), code_)) {
    fault = "has a damaged CODE";
  } else if (code_.version < pars::MinCodeVersion) {
    fault = "has a CODE before version 3 (no phrasing level)";
  } else if (!ReadParserSounds(asse_.data(), asse_.size(), sounds_)) {
    fault = "has a damaged ASSE";
  }
  if (fault != nullptr) {
    // Drops whatever a reader filled in before a later test failed.
    fault_ = fault;
    code_ = ParserCode();
    sounds_ = ParserSounds();
    if (TraceOn())
      Trace(TraceModules, TraceLevelDecisions, "", "PARS %s %s and analyses nothing\n", FormatGuid(uuid_).c_str(), fault);
    return false;
  }
  // Unusable trees do not make the component unusable; HasTrees reports them separately.
  trees_ = ReadTreeHeader(dtre_.data(), dtre_.size());
  return true;
}

}  // namespace snv
