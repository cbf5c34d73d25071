#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/framework/Base.h"
#include "engine/framework/Stream.h"

namespace snv {

// Cuts long texts into pieces at sentence ends and closes each call with
// MsgFinish. Each piece goes down the chain the moment it is cut, with its
// offset in the application's text, so speech starts before a long text
// has been read. Characters are normalised through MapChar on the way.
class InterpreterBase : public UpstreamTextBase {
 public:
  // Characters counted in a piece from which on each kind of cut point is
  // taken: sentence ends and empty lines, then line breaks and clause
  // marks, then blanks, then any character.
  static constexpr uint32_t CutAtSentenceEnd = 513;
  static constexpr uint32_t CutAtClauseMark = 641;
  static constexpr uint32_t CutAtBlank = 769;
  static constexpr uint32_t CutAnywhere = 897;

  using UpstreamTextBase::UpstreamTextBase;
  ~InterpreterBase() override;

  const char* GetName() const override;
  void DumpData(const uint8_t* data, uint32_t length) override;
  int Process(const uint8_t* units, uint32_t length) override;
  int AnalyseWord(const char* text, int length, uint32_t* scoreWord, int* analysedLength) override;
  int CountAnalyses(const char* text, int length) override;

 private:
  // The normalised copies of the texts of the current call. The sender's
  // text is never written to; the pieces refer to these copies, which live
  // until Process returns and so until the pieces have passed the chain.
  std::vector<std::unique_ptr<Stream>> texts_;
};

}  // namespace snv
