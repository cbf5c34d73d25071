// Reading a unit pool source into a pool: line by line, a section at a
// time (header, index tables, default rules, units), each unit put together
// when its section ends.
#include <algorithm>
#include <map>
#include <stdexcept>
#include <vector>

#include "engine/framework/Status.h"
#include "engine/framework/Uuid.h"
#include "engine/signal/PcmCodecs.h"
#include "tools/snvfont/PayloadCompiler.h"
#include "tools/snvfont/PoolSource.h"
#include "tools/snvfont/PoolSyntax.h"
#include "tools/snvfont/WavFile.h"

namespace snvfont {

namespace {

using snv::CMSegSegment;
using snv::CpcmMSegPool;
using snv::CpcmMSegSegment;
using snv::IndexTable;

struct Word {
  std::string text;
  bool quoted = false;
};
using Words = std::vector<Word>;

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The words of a line: blanks apart, "..." with the font text's escapes
// as one word, '#' at the start of a word ends the line.
Words SplitLine(const std::string& line, int number) {
  Words words;
  size_t at = 0;
  while (at < line.size()) {
    char c = line[at];
    if (c == ' ' || c == '\t' || c == '\r') {
      ++at;
      continue;
    }
    if (c == '#') break;
    Word word;
    if (c != '"') {
      size_t end = line.find_first_of(" \t\r", at);
      if (end == std::string::npos) end = line.size();
      word.text = line.substr(at, end - at);
      words.push_back(word);
      at = end;
      continue;
    }
    word.quoted = true;
    for (++at;; ++at) {
      if (at >= line.size()) throw CompileError(number, "text not closed with '\"'");
      c = line[at];
      if (c == '"') break;
      if (c != '\\') {
        word.text += c;
        continue;
      }
      if (++at >= line.size()) throw CompileError(number, "text not closed with '\"'");
      switch (line[at]) {
        case 'n': word.text += '\n'; break;
        case 't': word.text += '\t'; break;
        case 'r': word.text += '\r'; break;
        case '0': word.text += '\0'; break;
        case '"': word.text += '"'; break;
        case '\\': word.text += '\\'; break;
        case 'x': {
          int high = at + 1 < line.size() ? HexDigit(line[at + 1]) : -1;
          int low = at + 2 < line.size() ? HexDigit(line[at + 2]) : -1;
          if (high < 0 || low < 0) throw CompileError(number, "\\x needs two hexadecimal digits");
          word.text += static_cast<char>(high * 16 + low);
          at += 2;
          break;
        }
        default: throw CompileError(number, std::string("unknown escape \\") + line[at]);
      }
    }
    ++at;
    words.push_back(word);
  }
  return words;
}

std::vector<std::string> Texts(const Words& words, size_t from = 0) {
  std::vector<std::string> texts;
  for (size_t i = from; i < words.size(); ++i) texts.push_back(words[i].text);
  return texts;
}

// One index table as written: optional column and row orders, and pairs.
struct TableText {
  std::vector<std::vector<uint8_t>> columns;  // phones of each column; empty: none
  std::vector<std::vector<uint8_t>> rows;
  bool columnsGiven = false;
  bool rowsGiven = false;
  struct Pair {
    int line;
    uint8_t left;
    uint8_t right;
    uint16_t unit;
  };
  std::vector<Pair> pairs;
};

struct FlagMode {
  bool given = false;
  uint16_t mode = 0;
  uint32_t anchor = 0;  // sample position in the WAV file
};

// What the lines of a unit's section say, put together when it ends.
struct UnitText {
  int line = 0;
  size_t slot = 0;
  uint16_t kind = 0;
  std::optional<std::string> wav;
  std::optional<uint16_t> format;
  std::optional<uint16_t> rate;
  std::optional<std::pair<uint32_t, uint32_t>> range;
  std::vector<uint32_t> marks;
  std::optional<std::pair<int16_t, int16_t>> split;
  FlagMode fit;
  FlagMode stretch;
  uint16_t otherFlags = 0;
  snv::PcmSegmentHints hints;
  std::vector<snv::MouthEntry> mouth;
  std::vector<snv::RuleWord> rules;
  bool isDefaultRules = false;
  std::map<std::string, int> lines;  // where each kind of line stood, for messages
};

class PoolReader {
 public:
  PoolReader(const std::string& source, const SourceFileReader& files) : source_(source), files_(files) {}

  snv::ModelPtr<CpcmMSegPool> Read() {
    pool_.reset(new CpcmMSegPool());
    pool_->Prepare(&CpcmMSegSegment::classRecord, nullptr, nullptr);
    size_t at = 0;
    while (at <= source_.size()) {
      size_t end = source_.find('\n', at);
      if (end == std::string::npos) end = source_.size();
      ++line_;
      Words words = SplitLine(source_.substr(at, end - at), line_);
      if (!words.empty()) ReadLine(words);
      at = end + 1;
    }
    FinishSection();
    FinishPool();
    return std::move(pool_);
  }

 private:
  enum class Section { Header, Index, DefaultRules, Unit };

  [[noreturn]] void Fail(const std::string& what) const { throw CompileError(line_, what); }

  void ReadLine(const Words& words) {
    if (StartsSection(words)) return;
    switch (section_) {
      case Section::Header: HeaderLine(words); break;
      case Section::Index: IndexLine(words); break;
      case Section::DefaultRules:
      case Section::Unit: UnitLine(words); break;
    }
  }

  bool StartsSection(const Words& words) {
    const std::string& key = words[0].text;
    if (words[0].quoted || (key != "index" && key != "unit" && key != "default")) return false;
    FinishSection();
    if (key == "index") {
      Expect(words, 2, "index 0, index 1 or index rules");
      std::optional<int64_t> unitClass = words[1].text == "rules" ? 2 : ParseNumber(words[1].text, 0, 1);
      if (!unitClass) Fail("index 0, index 1 or index rules");
      table_ = static_cast<int>(*unitClass);
      if (tableSeen_[table_]) Fail("index " + words[1].text + " is given twice");
      tableSeen_[table_] = true;
      section_ = Section::Index;
      return true;
    }
    if (key == "default") {
      if (words.size() != 2 || words[1].text != "rules") Fail("'default rules' starts the default rule unit");
      if (defaultSeen_) Fail("the default rules are given twice");
      defaultSeen_ = true;
      unit_ = UnitText();
      unit_.line = line_;
      unit_.kind = CMSegSegment::KindRuleList;
      unit_.isDefaultRules = true;
      section_ = Section::DefaultRules;
      return true;
    }
    Expect(words, 3, "'unit NUMBER KIND' starts a unit");
    std::optional<int64_t> number = ParseNumber(words[1].text, 0, CpcmMSegPool::MaxUnits - 1);
    if (!number || static_cast<size_t>(*number) != unitCount_)
      Fail("units are numbered from 0 in order: expected unit " + std::to_string(unitCount_));
    std::optional<uint16_t> kind = ParseKindWord(words[2].text);
    if (!kind) Fail("'" + words[2].text + "' is not a unit kind (voiced, unvoiced, waveform, rules or a number)");
    unit_ = UnitText();
    unit_.line = line_;
    unit_.slot = unitCount_++;
    unit_.kind = *kind;
    section_ = Section::Unit;
    return true;
  }

  void Expect(const Words& words, size_t count, const std::string& form) const {
    if (words.size() != count) Fail(form);
  }

  int64_t Number(const Word& word, int64_t low, int64_t high, const std::string& what) const {
    std::optional<int64_t> value = ParseNumber(word.text, low, high);
    if (!value || word.quoted)
      Fail(what + " is a number " + std::to_string(low) + "-" + std::to_string(high) + ", not '" + word.text + "'");
    return *value;
  }

  uint8_t Phone(const Word& word) const {
    std::optional<uint8_t> phone = ParsePhoneWord(word.text);
    if (!phone || word.quoted) Fail("'" + word.text + "' is not a phone (a SAMPA spelling or 0xHH)");
    return *phone;
  }

  void HeaderLine(const Words& words) {
    const std::string& key = words[0].text;
    auto value = [&](int64_t low, int64_t high) {
      Expect(words, 2, key + " takes one number");
      return Number(words[1], low, high, key);
    };
    snv::PoolHeader& header = pool_->Header();
    snv::VoiceDefaults& defaults = pool_->Defaults();
    if (key == "uuid") {
      Expect(words, 2, "uuid takes a UUID");
      std::optional<snv::Uuid> uuid = snv::ParseGuid(words[1].text);
      if (!uuid) Fail("not a UUID: '" + words[1].text + "'");
      header.uuid = *uuid;
      uuidSeen_ = true;
    } else if (key == "version") {
      if (words.size() != 2 || !words[1].quoted || words[1].text.size() != 4) Fail("version is a quoted text of 4 bytes");
      std::copy(words[1].text.begin(), words[1].text.end(), header.version);
      versionSeen_ = true;
    } else if (key == "name") {
      if (words.size() != 2 || !words[1].quoted) Fail("name is a quoted text");
      if (words[1].text.size() > snv::PoolHeader::MaxName) Fail("a pool name has at most 128 bytes");
      if (words[1].text.find('\0') != std::string::npos) Fail("a pool name has no NUL");
      header.name = words[1].text;
      nameSeen_ = true;
    } else if (key == "header") {
      Expect(words, 5, "header takes four numbers");
      header.value1 = static_cast<uint16_t>(Number(words[1], 0, 0xFFFF, "a header value"));
      header.value2 = static_cast<uint16_t>(Number(words[2], 0, 0xFFFF, "a header value"));
      header.value3 = static_cast<uint16_t>(Number(words[3], 0, 0xFFFF, "a header value"));
      header.value4 = static_cast<uint32_t>(Number(words[4], 0, 0xFFFFFFFF, "the fourth header value"));
    } else if (key == "additional") {
      if (words.size() - 1 > snv::PoolHeader::AdditionalSize) Fail("the additional block has 255 bytes");
      for (size_t i = 1; i < words.size(); ++i) {
        const std::string& hex = words[i].text;
        int high = hex.size() == 2 ? HexDigit(hex[0]) : -1;
        int low = hex.size() == 2 ? HexDigit(hex[1]) : -1;
        if (high < 0 || low < 0) Fail("the additional block is written as hexadecimal bytes, not '" + hex + "'");
        header.additional[i - 1] = static_cast<uint8_t>(high * 16 + low);
      }
    } else if (key == "pitch") {
      defaults.pitch = static_cast<uint16_t>(value(0, 0xFFFF));
    } else if (key == "volume") {
      defaults.volume = static_cast<int16_t>(value(-32768, 32767));
    } else if (key == "speed") {
      defaults.speed = static_cast<uint16_t>(value(0, 0xFFFF));
    } else if (key == "intonation") {
      defaults.intonation = static_cast<uint16_t>(value(0, 0xFFFF));
    } else if (key == "roughness") {
      defaults.roughness = static_cast<uint16_t>(value(0, 0xFFFF));
    } else if (key == "units") {
      slots_ = static_cast<size_t>(value(0, CpcmMSegPool::MaxUnits));
    } else {
      Fail("'" + key + "' is not a line of the pool header");
    }
  }

  std::vector<std::vector<uint8_t>> PhoneGroups(const Words& words) const {
    std::vector<std::vector<uint8_t>> groups;
    for (size_t i = 1; i < words.size(); ++i) {
      std::vector<uint8_t> group;
      if (words[i].text != "_") {
        const std::string& text = words[i].text;
        for (size_t start = 0; start <= text.size();) {
          size_t end = text.find('/', start);
          if (end == std::string::npos) end = text.size();
          group.push_back(Phone(Word{text.substr(start, end - start), false}));
          start = end + 1;
        }
      }
      groups.push_back(group);
    }
    if (groups.size() > 255) Fail("an index has at most 255 columns and rows");
    return groups;
  }

  void IndexLine(const Words& words) {
    TableText& table = tables_[table_];
    const std::string& key = words[0].text;
    if (key == "columns" || key == "rows") {
      bool& given = key == "columns" ? table.columnsGiven : table.rowsGiven;
      if (given) Fail(key + " are given twice");
      given = true;
      (key == "columns" ? table.columns : table.rows) = PhoneGroups(words);
      return;
    }
    Expect(words, 3, "a pair of an index is 'LEFT RIGHT UNIT'");
    uint8_t left = Phone(words[0]);
    uint8_t right = Phone(words[1]);
    auto unit = static_cast<uint16_t>(Number(words[2], 0, IndexTable::NoUnit - 1, "a unit number"));
    table.pairs.push_back({line_, left, right, unit});
  }

  void UnitLine(const Words& words) {
    const std::string& key = words[0].text;
    if (key == "use" || key == "widen" || key == "word") {
      std::string error;
      std::optional<uint32_t> word = ParseRuleWord(Texts(words), error);
      if (!word) Fail(error);
      if (unit_.kind != CMSegSegment::KindRuleList) Fail("only a rule unit has rules");
      unit_.rules.push_back(*word);
      return;
    }
    if (key == "mouth") return MouthLine(words);
    if (unit_.isDefaultRules) Fail("the default rule unit has rules and mouth entries only");
    if (unit_.kind == CMSegSegment::KindRuleList) Fail("a rule unit has rules and mouth entries only");
    SampleLine(words);
  }

  void SampleLine(const Words& words) {
    const std::string& key = words[0].text;
    unit_.lines[key] = line_;
    auto position = [&](size_t i) { return static_cast<uint32_t>(Number(words[i], 0, 2 * 0xFFFF, "a sample position")); };
    if (key == "wav") {
      if (words.size() != 2 || !words[1].quoted) Fail("wav names a file in quotes");
      unit_.wav = words[1].text;
    } else if (key == "format") {
      Expect(words, 2, "format takes a sample format");
      unit_.format = ParseFormatWord(words[1].text);
      if (!unit_.format) Fail("'" + words[1].text + "' is not a sample format (linear16, unsigned8, alaw, mulaw, ima-adpcm, log8)");
    } else if (key == "rate") {
      Expect(words, 2, "rate takes a number");
      unit_.rate = static_cast<uint16_t>(Number(words[1], 0, 0xFFFF, "the rate"));
    } else if (key == "range") {
      Expect(words, 3, "range takes the first and one past the last playable sample");
      unit_.range = {position(1), position(2)};
    } else if (key == "marks") {
      if (words.size() == 2 && words[1].quoted) {
        unit_.marks = MarkList(words[1].text);
      } else {
        for (size_t i = 1; i < words.size(); ++i) unit_.marks.push_back(position(i));
      }
    } else if (key == "split") {
      Expect(words, 3, "split takes two percentages");
      unit_.split = {static_cast<int16_t>(Number(words[1], -100, 100, "a split point")),
                     static_cast<int16_t>(Number(words[2], -100, 100, "a split point"))};
    } else if (key == "fit" || key == "stretch") {
      Expect(words, 3, key + " takes a mode 0-15 and an anchor (a sample position)");
      FlagMode& mode = key == "fit" ? unit_.fit : unit_.stretch;
      mode = {true, static_cast<uint16_t>(Number(words[1], 0, 15, "the mode")), position(2)};
    } else if (key == "smooth") {
      if (words.size() < 2) Fail("smooth after-shortening, after-lengthening or both");
      for (size_t i = 1; i < words.size(); ++i) {
        if (words[i].text == "after-shortening") unit_.hints.flags |= snv::PcmSegmentHints::SmoothAfterShortening;
        else if (words[i].text == "after-lengthening") unit_.hints.flags |= snv::PcmSegmentHints::SmoothAfterLengthening;
        else Fail("smooth after-shortening, after-lengthening or both");
      }
    } else if (key == "natural-length") {
      Expect(words, 1, "natural-length stands alone");
      unit_.hints.flags |= snv::PcmSegmentHints::NaturalLength;
    } else if (key == "other-flags") {
      Expect(words, 2, "other-flags takes a number");
      unit_.otherFlags = static_cast<uint16_t>(Number(words[1], 0, 0xF800, "other-flags"));
      if ((unit_.otherFlags & 0x07FF) != 0) Fail("other-flags are the bits 0xF800 that have no name");
    } else if (key == "gain") {
      Expect(words, 2, "gain takes a number of 0.1 dB");
      unit_.hints.gainOffset = static_cast<int16_t>(Number(words[1], -32768, 32767, "the gain"));
    } else if (key == "attributes") {
      Expect(words, 4, "attributes takes three numbers");
      unit_.hints.attr1 = static_cast<uint16_t>(Number(words[1], 0, 0xFFFF, "an attribute"));
      unit_.hints.attr2 = static_cast<uint16_t>(Number(words[2], 0, 0xFFFF, "an attribute"));
      unit_.hints.attr3 = static_cast<uint16_t>(Number(words[3], 0, 0xFFFF, "an attribute"));
    } else {
      Fail("'" + key + "' is not a line of a unit");
    }
  }

  // mouth S0 ... S7 at POSITION [viseme V] [flags F] [reserved R]
  void MouthLine(const Words& words) {
    if (words.size() < 11 || words[9].text != "at")
      Fail("mouth takes eight shape bytes, then 'at POSITION' and optionally viseme, flags and reserved");
    snv::MouthEntry entry;
    for (int i = 0; i < 8; ++i) entry.shape[i] = static_cast<uint8_t>(Number(words[1 + i], 0, 255, "a shape byte"));
    entry.position = static_cast<uint8_t>(Number(words[10], 0, 255, "the position"));
    for (size_t i = 11; i < words.size(); i += 2) {
      if (i + 1 >= words.size()) Fail("'" + words[i].text + "' needs a value");
      auto v = static_cast<uint8_t>(Number(words[i + 1], 0, 255, words[i].text));
      if (words[i].text == "viseme") entry.viseme = v;
      else if (words[i].text == "flags") entry.flags = v;
      else if (words[i].text == "reserved") entry.reserved = v;
      else Fail("a mouth entry has viseme, flags and reserved, not '" + words[i].text + "'");
    }
    if ((entry.flags & snv::MouthEntry::FlagValid) == 0)
      Fail("mouth flags need bit 0: the engine discards a track with an entry without it");
    unit_.mouth.push_back(entry);
  }

  std::vector<uint32_t> MarkList(const std::string& name) {
    std::optional<std::string> text = files_(name);
    if (!text) Fail("cannot read the mark list '" + name + "'");
    std::vector<uint32_t> marks;
    int number = 0;
    size_t at = 0;
    while (at < text->size()) {
      size_t end = text->find('\n', at);
      if (end == std::string::npos) end = text->size();
      ++number;
      Words words;
      try {
        words = SplitLine(text->substr(at, end - at), number);
      } catch (const CompileError& error) {
        Fail(name + ":" + std::to_string(number) + ": " + error.what());
      }
      for (const Word& word : words) {
        std::optional<int64_t> mark = ParseNumber(word.text, 0, 2 * 0xFFFF);
        if (!mark || word.quoted) Fail(name + ":" + std::to_string(number) + ": '" + word.text + "' is not a sample position");
        marks.push_back(static_cast<uint32_t>(*mark));
      }
      at = end + 1;
    }
    return marks;
  }

  void FinishSection() {
    if (section_ == Section::Unit || section_ == Section::DefaultRules) FinishUnit();
    section_ = Section::Header;
  }

  void FinishUnit() {
    int lineNow = line_;
    line_ = unit_.line;
    if (unit_.isDefaultRules) {
      auto* rules = new CMSegSegment();
      rules->Rules() = unit_.rules;
      rules->MouthTrack() = unit_.mouth;
      pool_->SetDefaultRuleUnit(rules);
    } else {
      PutUnit();
    }
    line_ = lineNow;
  }

  // Messages about a line of the unit name that line.
  void At(const char* key) {
    auto found = unit_.lines.find(key);
    line_ = found != unit_.lines.end() ? found->second : unit_.line;
  }

  void PutUnit() {
    if (pool_->UnitCount() <= unit_.slot) pool_->SetUnitCount(unit_.slot + 1);
    CMSegSegment* made = pool_->CreateUnit();
    if (made == nullptr || !pool_->PutUnit(unit_.slot, made)) Fail("no memory for a unit");
    auto& unit = static_cast<CpcmMSegSegment&>(*made);
    unit.SetKind(unit_.kind);
    unit.MouthTrack() = unit_.mouth;
    unit.Rules() = unit_.rules;
    if (unit_.kind == CMSegSegment::KindRuleList) return;
    SetSamples(unit);
    SetRangeAndMarks(unit);
    SetHints(unit);
  }

  void SetSamples(CpcmMSegSegment& unit) {
    At(unit_.wav ? "wav" : "format");
    if (!unit_.wav) {
      uint16_t format = unit_.format.value_or(snv::Linear16);
      if (!unit.SetSamples(nullptr, 0, unit_.rate.value_or(0), format))
        Fail("a unit's format is one of the six sample formats, not " + FormatWord(format));
      return;
    }
    if (unit_.rate) Fail("the rate of a unit with a WAV file is the file's");
    std::optional<std::string> file = files_(*unit_.wav);
    if (!file) Fail("cannot read '" + *unit_.wav + "'");
    WavSamples wav;
    try {
      wav = ReadWav(*file);
    } catch (const std::exception& error) {
      Fail("'" + *unit_.wav + "': " + error.what());
    }
    if (wav.rate > 0xFFFF) Fail("'" + *unit_.wav + "': a unit's rate is at most 65535 Hz");
    if (wav.count > CpcmMSegSegment::MaxSamples) Fail("'" + *unit_.wav + "': a unit holds at most 65535 samples");
    uint16_t format = unit_.format.value_or(wav.format);
    std::vector<uint8_t> bytes = Encoded(wav, format);
    if (!unit.SetSamples(bytes.data(), static_cast<uint32_t>(bytes.size()), static_cast<uint16_t>(wav.rate), format))
      Fail("'" + *unit_.wav + "': the samples cannot be set (status " + std::to_string(snv::lastStatus) + ")");
  }

  std::vector<uint8_t> Encoded(const WavSamples& wav, uint16_t format) const {
    if (format == wav.format) return wav.bytes;
    if (!snv::IsKnownPcmFormat(format)) Fail("samples cannot be encoded in format " + FormatWord(format));
    snv::StoredSamples source{wav.bytes.data(), wav.bytes.size(), wav.format, 0, wav.count};
    std::vector<int16_t> decoded;
    snv::DecodeSamples(source, decoded);
    return snv::EncodeSamples(decoded.data(), decoded.size(), format);
  }

  void SetRangeAndMarks(CpcmMSegSegment& unit) {
    At("range");
    if (unit_.range) {
      auto [start, end] = *unit_.range;
      if (start > end || end > unit.SampleCount())
        Fail("the range " + std::to_string(start) + "-" + std::to_string(end) + " does not lie in the " +
             std::to_string(unit.SampleCount()) + " samples");
      unit.SetPlayableRange(static_cast<uint16_t>(start), static_cast<uint16_t>(end));
    }
    std::vector<uint16_t> marks;
    for (uint32_t mark : unit_.marks) {
      if (mark < unit.Start() || mark >= unit.End()) {
        At("marks");
        Fail("the mark " + std::to_string(mark) + " lies outside the playable range " + std::to_string(unit.Start()) +
             "-" + std::to_string(unit.End()));
      }
      marks.push_back(static_cast<uint16_t>(mark - unit.Start()));
    }
    if (!unit.SetMarks(marks)) {
      At("marks");
      Fail("the marks are not in ascending order");
    }
  }

  uint16_t Anchor(const FlagMode& mode, const CpcmMSegSegment& unit, const char* what) {
    At(what);
    if (mode.anchor < unit.Start() || mode.anchor - unit.Start() > 0xFFFF)
      Fail(std::string("the ") + what + " anchor lies before the playable range");
    return static_cast<uint16_t>(mode.anchor - unit.Start());
  }

  void SetHints(CpcmMSegSegment& unit) {
    snv::PcmSegmentHints hints = unit_.hints;
    if (unit_.split) {
      At("split");
      hints.splitA = unit_.split->first;
      hints.splitB = unit_.split->second;
      if (hints.splitA == hints.splitB) Fail("split points that coincide are read as -10 20: write those");
    }
    if (unit_.fit.given) {
      hints.fitAnchor = Anchor(unit_.fit, unit, "fit");
      hints.flags |= unit_.fit.mode;
    }
    if (unit_.stretch.given) {
      hints.stretchAnchor = Anchor(unit_.stretch, unit, "stretch");
      hints.flags |= static_cast<uint16_t>(unit_.stretch.mode << 4);
    }
    hints.flags |= unit_.otherFlags;
    unit.Hints() = hints;
  }

  void BuildTable(int unitClass) {
    TableText& text = tables_[unitClass];
    IndexTable& table = pool_->Table(unitClass);
    table = IndexTable();
    if (!text.columnsGiven) text.columns = DerivedOrder(text, true);
    if (!text.rowsGiven) text.rows = DerivedOrder(text, false);
    MapGroups(text.columns, table.rightMap, "column");
    MapGroups(text.rows, table.leftMap, "row");
    table.Resize(static_cast<uint16_t>(text.columns.size()), static_cast<uint16_t>(text.rows.size()));
    for (const TableText::Pair& pair : text.pairs) {
      line_ = pair.line;
      uint8_t column = table.rightMap[pair.right];
      uint8_t row = table.leftMap[pair.left];
      if (column == IndexTable::NoPhone) Fail("the right phone " + PhoneWord(pair.right) + " has no column");
      if (row == IndexTable::NoPhone) Fail("the left phone " + PhoneWord(pair.left) + " has no row");
      uint16_t& cell = table.matrix[size_t{row} * table.columns + column];
      if (cell != IndexTable::NoUnit) Fail("the pair " + PhoneWord(pair.left) + " " + PhoneWord(pair.right) + " is given twice");
      cell = pair.unit;
    }
  }

  // Without an explicit order every phone of the pairs gets a column (or
  // row) of its own, in ascending code order.
  static std::vector<std::vector<uint8_t>> DerivedOrder(const TableText& text, bool columns) {
    std::vector<uint8_t> phones;
    for (const TableText::Pair& pair : text.pairs) phones.push_back(columns ? pair.right : pair.left);
    std::sort(phones.begin(), phones.end());
    phones.erase(std::unique(phones.begin(), phones.end()), phones.end());
    std::vector<std::vector<uint8_t>> order;
    for (uint8_t phone : phones) order.push_back({phone});
    return order;
  }

  void MapGroups(const std::vector<std::vector<uint8_t>>& groups, uint8_t map[256], const char* what) {
    if (groups.size() > 255) Fail(std::string("an index has at most 255 of each: too many for a ") + what);
    for (size_t index = 0; index < groups.size(); ++index) {
      for (uint8_t phone : groups[index]) {
        if (map[phone] != IndexTable::NoPhone) Fail("the phone " + PhoneWord(phone) + " has two of its " + what + "s");
        map[phone] = static_cast<uint8_t>(index);
      }
    }
  }

  void FinishPool() {
    if (!uuidSeen_) Fail("the pool has no uuid");
    if (!nameSeen_) Fail("the pool has no name");
    if (!versionSeen_) std::copy_n("0100", 4, pool_->Header().version);
    if (slots_ && *slots_ < unitCount_) Fail("'units' counts fewer slots than the units given");
    pool_->SetUnitCount(std::max(slots_.value_or(0), unitCount_));
    for (int unitClass = 0; unitClass < CpcmMSegPool::TableCount; ++unitClass) BuildTable(unitClass);
  }

  const std::string& source_;
  const SourceFileReader& files_;
  snv::ModelPtr<CpcmMSegPool> pool_;
  int line_ = 0;
  Section section_ = Section::Header;
  int table_ = 0;
  bool tableSeen_[CpcmMSegPool::TableCount] = {};
  TableText tables_[CpcmMSegPool::TableCount];
  bool defaultSeen_ = false;
  bool uuidSeen_ = false;
  bool nameSeen_ = false;
  bool versionSeen_ = false;
  std::optional<size_t> slots_;
  size_t unitCount_ = 0;
  UnitText unit_;
};

}  // namespace

snv::ModelPtr<CpcmMSegPool> ReadPoolSource(const std::string& source, const SourceFileReader& files) {
  return PoolReader(source, files).Read();
}

}  // namespace snvfont
