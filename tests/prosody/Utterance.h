#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/framework/Phonemes.h"
#include "engine/framework/PhonemeUnits.h"
#include "engine/framework/Records.h"
#include "engine/framework/Stream.h"
#include "engine/framework/Unit.h"

// Input for the feature model: one unit per word, written compactly.
// A word is its phones in SAMPA, separated by blanks; a phone may carry
// marks: "*" before it sets its stress mark, "/" before it its syllable
// mark, "^1" or "^2" after it its length mark:
//
//   Utterance u;
//   u.Word("h a /*l o^1").IP().Accent();
//   u.Word("d u:").Tone(0x20A0);

namespace snv::prosodytest {

// The code of a SAMPA spelling, exactly.
inline uint8_t Code(std::string_view sampa) {
  for (int code = 1; code < 256; ++code)
    if (sampa == SampaOf(static_cast<uint8_t>(code))) return static_cast<uint8_t>(code);
  throw std::invalid_argument("no phone '" + std::string(sampa) + "'");
}

inline std::vector<uint16_t> Items(std::string_view word) {
  std::vector<uint16_t> items;
  size_t at = 0;
  while (at < word.size()) {
    while (at < word.size() && word[at] == ' ') ++at;
    if (at == word.size()) break;
    size_t end = word.find(' ', at);
    std::string_view token = word.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
    at = end == std::string_view::npos ? word.size() : end;
    uint16_t item = 0;
    while (!token.empty() && (token[0] == '*' || token[0] == '/')) {
      item |= token[0] == '*' ? phoneme_item::StressPrimary : phoneme_item::BoundarySyllable;
      token.remove_prefix(1);
    }
    if (token.size() > 2 && token[token.size() - 2] == '^') {
      item |= static_cast<uint16_t>((token.back() - '0') << 12);
      token.remove_suffix(2);
    }
    items.push_back(static_cast<uint16_t>(item | (token == "0" ? 0 : Code(token))));
  }
  return items;
}

class Utterance {
 public:
  // A unit with the word's phonemes in DATA.
  Utterance& Word(std::string_view phones) {
    units_.push_back({{}, Items(phones), {}});
    return *this;
  }
  // A unit with the raw items in DATA (codes of 0 included).
  Utterance& Codes(std::vector<uint16_t> items) {
    units_.push_back({{}, std::move(items), {}});
    return *this;
  }
  // A unit without DATA (a bookmark, a silence).
  Utterance& Event() {
    units_.push_back({{}, {}, {}});
    return *this;
  }

  Utterance& IP(uint32_t info = 0) { return Info(rec::PCIP, info); }
  Utterance& AP(uint32_t info = 0) { return Info(rec::PCAP, info); }
  Utterance& RP(uint32_t info = 0) { return Info(rec::PCRP, info); }
  Utterance& Accent() { return Info(rec::PCAccent); }
  Utterance& Function() { return Mark(rec::PCFunctional); }
  Utterance& NoAccent() { return Mark(rec::PCNoAccent); }
  Utterance& NoMoreAccent() { return Mark(rec::PCNoMoreAccent); }
  Utterance& Emphasize() { return Mark(rec::PCEmphasize); }
  Utterance& Tone(uint16_t code) {
    units_.back().records.push_back({rec::VMTone, code});
    return *this;
  }

  // DATA of these bytes as it stands (a text reference, say).
  Utterance& Raw(std::vector<uint8_t> bytes) {
    units_.push_back({{}, {}, std::move(bytes)});
    return *this;
  }

  // The units as one stream.
  const snv::Stream& Units() {
    stream_ = std::make_unique<snv::Stream>(0, 256);
    UnitWriter writer;
    for (const Pending& unit : units_) {
      for (const PendingRecord& r : unit.records) {
        if (r.withValue)
          rec::AddU32(writer, r.kind, r.value);
        else
          rec::AddEmpty(writer, r.kind);
      }
      AppendPhonemeItems(writer, unit.items.data(), unit.items.size());
      if (!unit.raw.empty()) writer.AppendData(unit.raw.data(), static_cast<uint32_t>(unit.raw.size()));
      writer.FlushUnit(*stream_);
    }
    return *stream_;
  }

 private:
  struct PendingRecord {
    rec::Kind kind;
    uint32_t value = 0;
    bool withValue = true;
  };
  struct Pending {
    std::vector<PendingRecord> records;
    std::vector<uint16_t> items;
    std::vector<uint8_t> raw;
  };

  Utterance& Info(rec::Kind kind, uint32_t value = 0) {
    units_.back().records.push_back({kind, value, true});
    return *this;
  }
  Utterance& Mark(rec::Kind kind) {
    units_.back().records.push_back({kind, 0, false});
    return *this;
  }

  std::vector<Pending> units_;
  std::unique_ptr<snv::Stream> stream_;
};

}  // namespace snv::prosodytest
