// Writing a pool as its source: the header, the index tables as phone
// pairs, the rule units as rule words, the units with a WAV file and a mark
// list each. Whatever has no source form makes the whole pool a chunk dump.
#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "engine/framework/Uuid.h"
#include "tools/snvfont/PoolSource.h"
#include "tools/snvfont/PoolSyntax.h"
#include "tools/snvfont/TextEscapes.h"
#include "tools/snvfont/WavFile.h"

namespace snvfont {

namespace {

using snv::CMSegSegment;
using snv::CpcmMSegPool;
using snv::CpcmMSegSegment;
using snv::IndexTable;
using snv::PcmSegmentHints;

// Thrown from any depth of the writer when part of the pool can't be expressed as text.
// WritePoolSource catches this type alone, so one such part abandons the whole text and not just
// its own lines.
struct NoSourceForm : std::runtime_error {
  using std::runtime_error::runtime_error;
};

std::string Hex2(uint8_t byte) {
  char text[4];
  std::snprintf(text, sizeof text, "%02x", byte);
  return text;
}

// The unit's number with at least four digits, so that the files sort.
std::string FileStem(size_t slot) {
  // Slot 7 gives "0007", while slot 12345 keeps its five digits because padding stops at four.
  std::string number = std::to_string(slot);
  return std::string(number.size() < 4 ? 4 - number.size() : 0, '0') + number;
}

class PoolWriter {
 public:
  explicit PoolWriter(const CpcmMSegPool& pool) : pool_(pool) {}

  // WriteHeader has to run first: besides its lines it sets used_, which bounds the unit loop. The
  // result is moved out of the member, so a writer serves for a single call.
  PoolSourceText Write() {
    WriteHeader();
    for (int unitClass = 0; unitClass < CpcmMSegPool::TableCount; ++unitClass) WriteTable(unitClass);
    WriteDefaultRules();
    for (size_t slot = 0; slot < used_; ++slot) WriteUnit(slot);
    return std::move(text_);
  }

 private:
  void Line(const std::string& line) { text_.source += line + "\n"; }

  void WriteHeader() {
    const snv::PoolHeader& header = pool_.Header();
    const snv::VoiceDefaults& defaults = pool_.Defaults();
    Line("uuid " + snv::FormatGuid(header.uuid));
    // The length of four is passed explicitly, so zero bytes within the version also reach Quote
    // instead of ending the string.
    Line("version " + Quote(std::string(reinterpret_cast<const char*>(header.version), 4)));
    Line("name " + Quote(header.name));
    if (header.value1 || header.value2 || header.value3 || header.value4)
      Line("header " + std::to_string(header.value1) + " " + std::to_string(header.value2) + " " +
           std::to_string(header.value3) + " " + std::to_string(header.value4));
    // Only trailing zeros are dropped; zeros in between stay, because a byte's place in the line
    // is its index. Bytes 01 00 02 00 00 give "01 00 02", and an all-zero area gives no line.
    size_t additional = snv::PoolHeader::AdditionalSize;
    while (additional > 0 && header.additional[additional - 1] == 0) --additional;
    if (additional > 0) {
      std::string line = "additional";
      for (size_t i = 0; i < additional; ++i) line += " " + Hex2(header.additional[i]);
      Line(line);
    }
    Line("pitch " + std::to_string(defaults.pitch));
    Line("volume " + std::to_string(defaults.volume));
    Line("speed " + std::to_string(defaults.speed));
    Line("intonation " + std::to_string(defaults.intonation));
    Line("roughness " + std::to_string(defaults.roughness));
    // Empty slots at the end get no unit section, so the full count is recorded instead. With 10
    // slots and the last unit in slot 7, used_ becomes 8 and "units 10" is written.
    used_ = pool_.UnitCount();
    while (used_ > 0 && pool_.Unit(used_ - 1) == nullptr) --used_;
    if (used_ < pool_.UnitCount()) Line("units " + std::to_string(pool_.UnitCount()));
  }

  // The phones mapped to each column (or row), in order.
  static std::vector<std::vector<uint8_t>> Groups(const uint8_t map[256], uint16_t count) {
    // Inverts the map from phone to group. Phones are visited in ascending code, so each group is
    // sorted and its first entry is its lowest phone.
    std::vector<std::vector<uint8_t>> groups(count);
    for (int phone = 0; phone < 256; ++phone) {
      // Tested before the range check, since an unmapped phone is normal and must not be taken for
      // an entry beyond the table.
      if (map[phone] == IndexTable::NoPhone) continue;
      if (map[phone] >= count) throw NoSourceForm("a map entry beyond its table");
      groups[map[phone]].push_back(static_cast<uint8_t>(phone));
    }
    return groups;
  }

  // Each phone of the cells alone in its column or row, in code order.
  static bool IsDerivedOrder(const std::vector<std::vector<uint8_t>>& groups) {
    // Groups {3} {7} {9} pass; {7} {3} fails on order and {3, 4} fails on size. An empty list
    // passes.
    for (size_t i = 0; i < groups.size(); ++i) {
      if (groups[i].size() != 1) return false;
      if (i > 0 && groups[i][0] <= groups[i - 1][0]) return false;
    }
    return true;
  }

  static bool EveryGroupUsed(const IndexTable& table, bool columns) {
    // A column or row without a single filled cell appears in no cell line, so its existence can't
    // be derived from them and it needs the explicit groups line.
    size_t count = columns ? table.columns : table.rows;
    for (size_t i = 0; i < count; ++i) {
      bool used = false;
      for (size_t j = 0; j < (columns ? table.rows : table.columns) && !used; ++j)
        used = (columns ? table.Cell(static_cast<uint16_t>(i), static_cast<uint16_t>(j))
                        : table.Cell(static_cast<uint16_t>(j), static_cast<uint16_t>(i))) != IndexTable::NoUnit;
      if (!used) return false;
    }
    return true;
  }

  static std::string GroupsLine(const char* key, const std::vector<std::vector<uint8_t>>& groups) {
    std::string line = key;
    for (const std::vector<uint8_t>& group : groups) {
      // Phones sharing a group are joined by "/", and an empty group becomes "_" so that the
      // groups after it keep their positions.
      std::string word;
      for (uint8_t phone : group) word += (word.empty() ? "" : "/") + PhoneWord(phone);
      line += " " + (word.empty() ? std::string("_") : word);
    }
    return line;
  }

  void WriteTable(int unitClass) {
    const IndexTable& table = pool_.Table(unitClass);
    // The product is widened to size_t before multiplying, and the cell loops below rely on the
    // matrix having exactly this many entries.
    if (table.matrix.size() != size_t{table.columns} * table.rows) throw NoSourceForm("an inconsistent table");
    std::vector<std::vector<uint8_t>> columns = Groups(table.rightMap, table.columns);
    std::vector<std::vector<uint8_t>> rows = Groups(table.leftMap, table.rows);
    // A table with no columns and no rows gets no index section at all.
    if (table.columns == 0 && table.rows == 0 && columns.empty() && rows.empty()) {
      for (int phone = 0; phone < 256; ++phone)
        if (table.rightMap[phone] != IndexTable::NoPhone || table.leftMap[phone] != IndexTable::NoPhone)
          throw NoSourceForm("a map without a table");
      return;
    }
    Line("");
    Line(unitClass == CpcmMSegPool::RuleUnitClass ? "index rules" : "index " + std::to_string(unitClass));
    // The groups line is left out only when the cell lines alone give back the same columns in the
    // same order; the rows follow the same rule.
    if (!IsDerivedOrder(columns) || !EveryGroupUsed(table, true)) Line(GroupsLine("columns", columns));
    if (!IsDerivedOrder(rows) || !EveryGroupUsed(table, false)) Line(GroupsLine("rows", rows));
    for (uint16_t row = 0; row < table.rows; ++row) {
      for (uint16_t column = 0; column < table.columns; ++column) {
        uint16_t cell = table.Cell(column, row);
        if (cell == IndexTable::NoUnit) continue;
        // A cell is named by the first phone of its row and column, left phone first. If either
        // group is empty, there is no phone to name it by.
        if (rows[row].empty() || columns[column].empty()) throw NoSourceForm("a cell no phone pair reaches");
        Line(PhoneWord(rows[row][0]) + " " + PhoneWord(columns[column][0]) + " " + std::to_string(cell));
      }
    }
  }

  void WriteRulesAndMouth(const CMSegSegment& unit) {
    for (snv::RuleWord word : unit.Rules()) Line("  " + RuleWordText(word));
    for (const snv::MouthEntry& entry : unit.MouthTrack()) {
      std::string line = "  mouth";
      for (uint8_t b : entry.shape) line += " " + std::to_string(b);
      line += " at " + std::to_string(entry.position);
      // The viseme, flags and reserved words appear only when they differ from their defaults.
      if (entry.viseme != snv::MouthEntry::NoViseme) line += " viseme " + std::to_string(entry.viseme);
      if (entry.flags != snv::MouthEntry::FlagValid) line += " flags " + std::to_string(entry.flags);
      if (entry.reserved != 0) line += " reserved " + std::to_string(entry.reserved);
      Line(line);
    }
  }

  void WriteDefaultRules() {
    const CMSegSegment* rules = pool_.DefaultRuleUnit();
    if (rules == nullptr || (rules->Rules().empty() && rules->MouthTrack().empty())) return;
    Line("");
    Line("default rules");
    WriteRulesAndMouth(*rules);
  }

  void WriteUnit(size_t slot) {
    const CMSegSegment* unit = pool_.Unit(slot);
    // Slots here lie below used_, so a null one is a gap with a unit somewhere after it, which the
    // "units" count can't express.
    if (unit == nullptr) throw NoSourceForm("an empty slot before a unit");
    Line("");
    Line("unit " + std::to_string(slot) + " " + KindWord(unit->Kind()));
    if (unit->Kind() != CMSegSegment::KindRuleList) {
      // This class check is what makes the static_cast below valid.
      if (!unit->IsKindOf(CpcmMSegSegment::classRecord.name)) throw NoSourceForm("a unit without samples");
      WriteSamples(static_cast<const CpcmMSegSegment&>(*unit), FileStem(slot));
    }
    WriteRulesAndMouth(*unit);
  }

  void WriteSamples(const CpcmMSegSegment& unit, const std::string& stem) {
    // Without a WAV file nothing else carries the format and rate, so they get their own lines
    // unless they are Linear16 and 0.
    if (!unit.HasSamples()) {
      if (unit.SampleCount() != 0) throw NoSourceForm("a sample count without samples");
      if (unit.SampleFormat() != snv::Linear16) Line("  format " + FormatWord(unit.SampleFormat()));
      if (unit.SampleRate() != 0) Line("  rate " + std::to_string(unit.SampleRate()));
    } else {
      // No line states the sample count, so it must follow from the format and the byte count.
      if (snv::SamplesInBytes(unit.SampleFormat(), unit.StoredByteCount()) != unit.SampleCount())
        throw NoSourceForm("a sample count that its bytes do not give back");
      try {
        text_.files[stem + ".wav"] = WriteWav(unit.SampleFormat(), unit.SampleRate(), unit.Samples(),
                                              unit.StoredByteCount(), unit.SampleCount());
      } catch (const std::runtime_error& error) {
        // Converted because WritePoolSource doesn't catch a plain runtime_error, which would
        // otherwise escape to its caller.
        throw NoSourceForm(error.what());
      }
      Line("  wav " + Quote(stem + ".wav"));
    }
    if (unit.Start() != 0 || unit.End() != unit.SampleCount())
      Line("  range " + std::to_string(unit.Start()) + " " + std::to_string(unit.End()));
    if (!unit.Marks().empty()) {
      std::string list;
      // Marks are held relative to the unit's start but written relative to the recording: start
      // 1000 and mark 250 give 1250. The sum is taken in 32 bits, so it may exceed the 16-bit
      // range of a mark.
      for (uint16_t mark : unit.Marks()) list += std::to_string(uint32_t{mark} + unit.Start()) + "\n";
      text_.files[stem + ".marks"] = list;
      Line("  marks " + Quote(stem + ".marks"));
    }
    WriteHints(unit);
  }

  void WriteHints(const CpcmMSegSegment& unit) {
    const PcmSegmentHints& hints = unit.Hints();
    const PcmSegmentHints defaults;
    const uint32_t start = unit.Start();
    if (hints.splitA != defaults.splitA || hints.splitB != defaults.splitB)
      Line("  split " + std::to_string(hints.splitA) + " " + std::to_string(hints.splitB));
    uint16_t fitMode = hints.flags & PcmSegmentHints::FitModeMask;
    uint16_t stretchMode = (hints.flags & PcmSegmentHints::StretchModeMask) >> 4;
    // Anchors are shifted by the start like the marks. A nonzero anchor is written even when its
    // mode is 0, so that it isn't lost.
    if (fitMode != 0 || hints.fitAnchor != 0)
      Line("  fit " + std::to_string(fitMode) + " " + std::to_string(start + hints.fitAnchor));
    if (stretchMode != 0 || hints.stretchAnchor != 0)
      Line("  stretch " + std::to_string(stretchMode) + " " + std::to_string(start + hints.stretchAnchor));
    std::string smooth;
    if (hints.flags & PcmSegmentHints::SmoothAfterShortening) smooth += " after-shortening";
    if (hints.flags & PcmSegmentHints::SmoothAfterLengthening) smooth += " after-lengthening";
    if (!smooth.empty()) Line("  smooth" + smooth);
    if (hints.flags & PcmSegmentHints::NaturalLength) Line("  natural-length");
    // The top five flag bits are kept as raw hex: flags 0x8801 give "0x8800" here.
    if (uint16_t other = hints.flags & 0xF800) {
      char text[16];
      std::snprintf(text, sizeof text, "0x%04X", other);
      Line(std::string("  other-flags ") + text);
    }
    if (hints.gainOffset != 0) Line("  gain " + std::to_string(hints.gainOffset));
    if (hints.attr1 || hints.attr2 || hints.attr3)
      Line("  attributes " + std::to_string(hints.attr1) + " " + std::to_string(hints.attr2) + " " +
           std::to_string(hints.attr3));
  }

  // Held by reference, so the pool must outlive the writer.
  const CpcmMSegPool& pool_;
  PoolSourceText text_;
  // One past the last filled slot; zero until WriteHeader has run.
  size_t used_ = 0;
};

}  // namespace

// Returns nullopt when the pool has no source form, and the partly built text is dropped with the
// temporary writer. Other exceptions pass through to the caller.
std::optional<PoolSourceText> WritePoolSource(const CpcmMSegPool& pool) {
  try {
    return PoolWriter(pool).Write();
  } catch (const NoSourceForm&) {
    return std::nullopt;
  }
}

}  // namespace snvfont
