#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/fonts/Container.h"
#include "engine/framework/DataDumps.h"
#include "engine/framework/Microsegments.h"
#include "engine/framework/Phonemes.h"
#include "engine/framework/Records.h"
#include "engine/framework/Unit.h"
#include "engine/prosody/Phon2MSegBase.h"
#include "engine/prosody/ToneTarget.h"
#include "tools/snvfont/FontText.h"

// Phon2MSegBase with a module after it that stands for the synthesis
// module, and voice models written as font texts: unit pools, duration
// models and tone programs in their source forms.

namespace snv::phon2msegtest {

// Stands for MSeg2AudioBase: keeps what it is sent, takes the pools it is
// offered as the synthesis module does, and notes the voice operations that
// reach it.
class Receiver : public Base {
 public:
  struct Call {
    std::string operation;
    Uuid uuid;
  };

  using Base::Base;
  const char* GetName() const override { return "Receiver"; }
  int Process(const uint8_t* units, uint32_t length) override {
    received.assign(units, units + length);
    ++calls;
    return processResult;
  }
  int Activate(const Uuid& uuid) override { return Note("Activate", uuid, 1); }
  int SelectVoice(const CatalogueEntry& entry) override { return Note("SelectVoice", entry.uuid, 1); }
  int ReleaseVoice(const CatalogueEntry& entry) override { return Note("ReleaseVoice", entry.uuid, 1); }
  int QueryVoice(const CatalogueEntry& entry) override { return Note("QueryVoice", entry.uuid, 0); }

  std::vector<uint8_t> received;
  int calls = 0;
  int processResult = 1;
  std::vector<Call> voiceCalls;

 private:
  int Note(const char* operation, const Uuid& uuid, int result) {
    voiceCalls.push_back({operation, uuid});
    return result;
  }
};

inline Uuid Key(const char* guid) { return *ParseGuid(guid); }

inline CatalogueEntry EntryOf(const char* guid) {
  CatalogueEntry entry;
  entry.uuid = Key(guid);
  return entry;
}

// Builds the chunks of a font text (without its header) and offers each to
// the module: the results in order.
inline std::vector<int> Offer(Base& module, const std::string& chunks) {
  const std::string text =
      "header {\n  magic normal\n  type \"SNV4\"\n  version \"0100\"\n  time \"202612181130\"\n}\n" + chunks;
  const std::vector<uint8_t> bytes = snvfont::BuildFontText({text, "test font", ".", std::nullopt});
  Container font;
  EXPECT_EQ(font.LoadBytes(bytes.data(), bytes.size()), 1);
  std::vector<int> results;
  for (size_t i = 0; i < font.Root().ChildCount(); ++i) results.push_back(module.LoadChunk(font.Root().Child(i)));
  return results;
}

// Keys of the test models.
inline constexpr const char* PoolKey = "{A5000020-0000-0000-0000-000000000001}";
inline constexpr const char* PausePoolKey = "{A5000020-0000-0000-0000-000000000002}";
inline constexpr const char* DurationKey = "{D0000020-0000-0000-0000-000000000001}";
inline constexpr const char* OwnDurationKey = "{D0000020-0000-0000-0000-000000000002}";
inline constexpr const char* ToneKey = "{D0000020-0000-0000-0000-000000000003}";

// The half diphones of t-a and a-t (0 and 1 on the left phone, 2 and 3 on
// the right), each phone pair sharing the duration by halves. With
// `pauseUnit`, a-. has a half on the pause (unit 4).
inline std::string PoolSource(const char* key, bool pauseUnit = false) {
  std::string source = std::string("uuid ") + key + "\nname \"Phon2MSeg test\"\n";
  source += "index 0\nt a 0\na t 1\n";
  source += pauseUnit ? "index 1\nt a 2\na t 3\na . 4\n" : "index 1\nt a 2\na t 3\n";
  source += "default rules\n  use 0 @1 @2 on 1 weight 50\n  use 1 @1 @2 on 2 weight 50\n";
  source += "unit 0 unvoiced\nunit 1 voiced\nunit 2 voiced\nunit 3 unvoiced\n";
  if (pauseUnit) source += "unit 4 unvoiced\n";
  return source;
}

// A duration model whose tree is one leaf of 0: every t lasts `t` and every
// a `a` (0.1 ms); a is the vowel.
inline std::string DurationSource(int t, int a) {
  return "phone a vowel " + std::to_string(16 * a) + " 0\nphone t 0 " + std::to_string(16 * t) +
         " 0\ntree\nleaf 0\n";
}

inline std::string DurationChunk(const char* key, int t, int a) {
  return std::string("DURA {\n  UUID guid ") + key + "\n  duration <<END\n" + DurationSource(t, a) + "END\n}\n";
}

// H* puts the target (as "H(40)") at the start of the word's first syllable.
inline std::string ToneSource(const std::string& target) {
  return "entry H* high\nhigh:\n  target (~0).0," + target + ",syllable(0),0,155\n  end\n";
}

inline std::string ToneChunk(const char* key, const std::string& target) {
  return std::string("TOBI {\n  UUID guid ") + key + "\n  tones <<END\n" + ToneSource(target) + "END\n}\n";
}

// A pool chunk; `own` are its own DURA and TOBI chunks.
inline std::string PoolChunk(const char* key, bool pauseUnit = false, const std::string& own = "") {
  std::string text = "MSEG pool <<POOL\n" + PoolSource(key, pauseUnit) + "POOL\n";
  if (!own.empty()) text += "{\n" + own + "}\n";
  return text;
}

inline constexpr ToneCode HighAccent = 0x00A0;  // H*

// A microsegment as the dump shows it, with its tone fields.
inline std::string SegmentText(const MicrosegmentRecord& r) {
  std::string text = MicrosegmentText(r.unitClass, r.left, r.right, r.duration);
  if (r.tone1 != 0) text += " tg1=" + tone_field::Text(r.tone1);
  if (r.tone2 != 0) text += " tg2=" + tone_field::Text(r.tone2);
  if (r.step != 0) text += " step=" + std::to_string(r.step);
  return text;
}

// Whether DATA is a whole number of microsegment records.
inline bool HoldsMicrosegments(const uint8_t* data, uint32_t length) {
  if (length == 0 || length % MicrosegmentRecord::Size != 0) return false;
  for (uint32_t at = 0; at < length; at += MicrosegmentRecord::Size)
    if ((data[at] | data[at + 1] << 8) != MicrosegmentRecord::Size) return false;
  return true;
}

// One line per unit: its records as the trace shows them, then its
// microsegments, or its phonemes after "phonemes".
inline std::vector<std::string> Describe(const std::vector<uint8_t>& units) {
  std::vector<std::string> lines;
  UnitReader unit;
  for (bool more = unit.Open(units.data(), units.size()); more; more = unit.NextUnit()) {
    std::string line;
    Record r;
    for (bool rec = unit.FirstRecord(r); rec; rec = unit.NextRecord(r)) {
      std::string trace = rec::TraceLine(r);
      if (!trace.empty() && trace.back() == '\n') trace.pop_back();
      line += (line.empty() ? "" : ", ") + trace;
    }
    line += " |";
    if (HoldsMicrosegments(unit.Data(), unit.DataLength())) {
      for (uint32_t at = 0; at < unit.DataLength(); at += MicrosegmentRecord::Size) {
        MicrosegmentRecord record;
        ReadMicrosegmentRecord(unit.Data() + at, unit.DataLength() - at, record);
        line += " " + SegmentText(record);
      }
    } else if (unit.DataLength() > 0) {
      line += " phonemes " + PhonemeItemsText(unit.Data(), unit.DataLength());
    }
    lines.push_back(line);
  }
  return lines;
}

}  // namespace snv::phon2msegtest
