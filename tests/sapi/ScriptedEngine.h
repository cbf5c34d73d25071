#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/chain/MainBase.h"
#include "engine/framework/Records.h"
#include "engine/framework/TextReference.h"
#include "engine/framework/Unit.h"

// An engine that records every stream it is given. With a script, nothing
// runs through the chain: for a text stream the scripted output streams go
// to the chain's last module instead, one per call, as synthesis would send
// them.

namespace snv::test {

// One line per unit: its records, then its DATA ("text" and the referred
// bytes, or the byte count).
inline std::vector<std::string> DescribeUnits(const std::string& stream) {
  std::vector<std::string> lines;
  UnitReader reader(reinterpret_cast<const uint8_t*>(stream.data()), stream.size());
  for (bool more = !reader.Empty(); more; more = reader.NextUnit()) {
    std::string line;
    Record r;
    for (bool has = reader.FirstRecord(r); has; has = reader.NextRecord(r)) {
      const char* name = rec::Name(r.kind);
      line += name != nullptr ? name : std::to_string(r.kind);
      if (rec::IsVMValueKind(r.kind)) {
        rec::VMValue v;
        rec::ReadVM(r, v);
        line += "(" + std::to_string(v.type) + "," + std::to_string(v.value) + ")";
      } else if (r.kind == rec::MsgSentence || r.kind == rec::MsgWord) {
        rec::OffsetLength span;
        rec::ReadOffsetLength(r, span);
        line += "(" + std::to_string(span.offset) + "," + std::to_string(span.length) + ")";
      } else if (r.kind == rec::SysLanguage) {
        uint16_t id = 0;
        rec::ReadU16(r, id);
        line += "(" + std::to_string(id) + ")";
      } else if (r.kind == rec::MsgPhon || r.kind == rec::SpellOut) {
        uint8_t value = 0;
        rec::ReadU8(r, value);
        line += "(" + std::to_string(value) + ")";
      } else if (r.kind == rec::AudioSilence) {
        int32_t ms = 0;
        rec::ReadS32(r, ms);
        line += "(" + std::to_string(ms) + ")";
      } else if (r.kind == rec::MsgBookMark) {
        rec::BookMark mark;
        rec::ReadBookMark(r, mark);
        line += "(" + std::to_string(mark.size) + ")";
      }
      line += " ";
    }
    if (IsTextReference(reader.DataLength())) {
      TextReference ref = ReadTextReference(reader.Data(), 0);
      line += "text:" + std::string(ref.text, ref.length);
    } else {
      line += "data:" + std::to_string(reader.DataLength());
    }
    lines.push_back(line);
  }
  return lines;
}

class ScriptedEngine : public MainBase {
 public:
  std::vector<std::string> received;
  // Each received stream described as it arrived, while its texts live.
  std::vector<std::vector<std::string>> described;
  std::vector<std::string> script;
  int scriptSent = 0;
  // The names of the voices selected from outside, in order (selecting a
  // voice selects its components through the same operation).
  std::vector<std::string> selected;

  int SelectVoice(const CatalogueEntry& entry) override {
    if (selecting_ == 0) selected.push_back(entry.name);
    ++selecting_;
    int result = MainBase::SelectVoice(entry);
    --selecting_;
    return result;
  }

  int Process(const uint8_t* units, uint32_t length) override {
    received.emplace_back(reinterpret_cast<const char*>(units), length);
    described.push_back(DescribeUnits(received.back()));
    if (script.empty()) return MainBase::Process(units, length);
    if (!IsTextStream(units, length)) return 1;
    for (const std::string& output : script) {
      // As every module of the chain does: nothing passes once aborted.
      if (IsAborted()) return 0;
      Modules().back()->Process(reinterpret_cast<const uint8_t*>(output.data()),
                                static_cast<uint32_t>(output.size()));
      ++scriptSent;
    }
    return 1;
  }

  // The streams given to Process that are not the AudioFormat announcements.
  std::vector<std::string> SpeakStreams() const {
    std::vector<std::string> streams;
    for (const std::string& s : received) {
      if (!IsFormatAnnouncement(s)) streams.push_back(s);
    }
    return streams;
  }
  // The same streams, described unit by unit.
  std::vector<std::vector<std::string>> SpeakUnits() const {
    std::vector<std::vector<std::string>> units;
    for (size_t i = 0; i < received.size(); ++i) {
      if (!IsFormatAnnouncement(received[i])) units.push_back(described[i]);
    }
    return units;
  }

  static bool IsFormatAnnouncement(const std::string& stream) {
    UnitReader reader(reinterpret_cast<const uint8_t*>(stream.data()), stream.size());
    Record record;
    return !reader.Empty() && reader.FirstRecord(record) && record.kind == rec::AudioFormat;
  }

 private:
  int selecting_ = 0;

  // A text stream: some unit refers to text or carries a bookmark.
  static bool IsTextStream(const uint8_t* units, uint32_t length) {
    UnitReader reader(units, length);
    for (bool more = !reader.Empty(); more; more = reader.NextUnit()) {
      Record record;
      for (bool r = reader.FirstRecord(record); r; r = reader.NextRecord(record)) {
        if (record.kind == rec::MsgSentence || record.kind == rec::MsgBookMark) return true;
      }
    }
    return false;
  }
};

// Writers of scripted output units.
inline std::string OutputUnit(const std::vector<std::string>& records, const std::string& audio) {
  Stream out;
  std::string info;
  for (const std::string& r : records) info += r;
  WriteUnit(out, reinterpret_cast<const uint8_t*>(info.data()), static_cast<uint32_t>(info.size()),
            reinterpret_cast<const uint8_t*>(audio.data()), static_cast<uint32_t>(audio.size()));
  return std::string(reinterpret_cast<const char*>(out.Data()), out.Length());
}

inline std::string WordRecord(int32_t offset, int32_t length) {
  int32_t p[2] = {offset, length};
  return rec::Encode(rec::MsgWord, p, sizeof p);
}

inline std::string PhonRecord(uint8_t phoneme) { return rec::Encode(rec::MsgPhon, &phoneme, 1); }

inline std::string BookMarkRecord(const void* name, uint32_t size) {
  std::string payload(4 + size, '\0');
  for (int i = 0; i < 4; ++i) payload[static_cast<size_t>(i)] = static_cast<char>((size >> (8 * i)) & 0xFF);
  std::memcpy(payload.data() + 4, name, size);
  return rec::Encode(rec::MsgBookMark, payload.data(), static_cast<uint32_t>(payload.size()));
}

}  // namespace snv::test
