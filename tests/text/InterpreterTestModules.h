#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "engine/framework/Base.h"
#include "engine/framework/Records.h"
#include "engine/framework/Stream.h"
#include "engine/framework/TextReference.h"
#include "engine/framework/Unit.h"

// Stub neighbours for the upstream text modules: a next module that keeps
// a readable copy of every stream it receives, and builders of input units.

namespace snv::texttest {

struct SeenUnit {
  std::vector<std::string> records;  // trace lines, in order
  std::vector<uint8_t> data;
  bool hasText = false;
  std::string text;  // the referenced text, copied while it was valid
  const char* textPointer = nullptr;
};

using SeenStream = std::vector<SeenUnit>;

class RecordingModule : public Base {
 public:
  using Base::Base;

  const char* GetName() const override { return "RecordingModule"; }

  int Process(const uint8_t* units, uint32_t length) override {
    SeenStream seen;
    for (UnitReader unit(units, length); !unit.Empty(); unit.NextUnit()) seen.push_back(Read(unit));
    calls.push_back(seen);
    return answer;
  }

  const ExceptionDictionary* GetParserData() override { return dictionary; }

  // All units of all calls, in order.
  SeenStream AllUnits() const {
    SeenStream all;
    for (const SeenStream& call : calls) all.insert(all.end(), call.begin(), call.end());
    return all;
  }

  std::vector<SeenStream> calls;
  int answer = 1;
  const ExceptionDictionary* dictionary = nullptr;

 private:
  static SeenUnit Read(UnitReader& unit) {
    SeenUnit seen;
    Record r;
    for (bool more = unit.FirstRecord(r); more; more = unit.NextRecord(r)) seen.records.push_back(rec::TraceLine(r));
    seen.data.assign(unit.Data(), unit.Data() + unit.DataLength());
    if (IsTextReference(unit.DataLength())) {
      TextReference ref = ReadTextReference(unit.Data(), 0);
      seen.hasText = true;
      seen.textPointer = ref.text;
      if (ref.text != nullptr) seen.text.assign(ref.text, ref.length);
    }
    return seen;
  }
};

// Builds unit streams for the module under test.
class InputBuilder {
 public:
  InputBuilder& Sentence(int32_t offset, int32_t length) {
    rec::AddOffsetLength(unit_, rec::MsgSentence, offset, length);
    return *this;
  }
  InputBuilder& Volume(int32_t value) {
    rec::AddVM(unit_, rec::VMVolume, 0, value);
    return *this;
  }
  // Ends the unit with a reference to the text (which the caller keeps).
  InputBuilder& Text(const std::string& text) {
    return TextAt(text.c_str(), static_cast<uint32_t>(text.size()));
  }
  // The same with a copy that the builder keeps.
  InputBuilder& Text(const char* text) { return Text(kept_.emplace_back(text)); }
  InputBuilder& TextAt(const char* text, uint32_t length) {
    AppendTextReference(unit_, text, length);
    unit_.FlushUnit(out_);
    return *this;
  }
  // Ends the unit with DATA that is not a text reference.
  InputBuilder& Data(const std::vector<uint8_t>& data) {
    unit_.AppendData(data.data(), static_cast<uint32_t>(data.size()));
    unit_.FlushUnit(out_);
    return *this;
  }
  const uint8_t* Units() const { return out_.Data(); }
  uint32_t Length() const { return out_.Length(); }

 private:
  UnitWriter unit_;
  Stream out_;
  std::deque<std::string> kept_;
};

inline std::string SentenceLine(int32_t offset, int32_t length) {
  return "MsgSentence (Offset " + std::to_string(offset) + ", Length " + std::to_string(length) + ")\n";
}

inline std::string WordLine(int32_t offset, int32_t length) {
  return "MsgWord (Offset " + std::to_string(offset) + ", Length " + std::to_string(length) + ")\n";
}

inline const std::string FinishLine = "MsgFinish ()\n";

}  // namespace snv::texttest
