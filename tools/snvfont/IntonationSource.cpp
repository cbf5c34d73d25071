#include "tools/snvfont/IntonationSource.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <sstream>

#include "engine/framework/ToneCode.h"
#include "engine/prosody/IntonationTables.h"
#include "tools/snvfont/RuleCharset.h"

namespace snvfont {

namespace {

using snv::IntonationRecord;
using snv::IntonationTables;
using snv::PositionRows;

// ParseNumber refuses a lone '-', so the mark for an absent entry cannot be taken for a number.
constexpr char AbsentEntry[] = "-";
constexpr char RowSeparator[] = "|";

// A decimal number with an optional "-", or "0x" and hexadecimal digits.
std::optional<long long> ParseNumber(const std::string& text) {
  size_t at = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (negative) ++at;
  // Only the 0x prefix changes the base, so 010 is ten.
  int base = 10;
  if (text.compare(at, 2, "0x") == 0 || text.compare(at, 2, "0X") == 0) {
    base = 16;
    at += 2;
  }
  // Refuses a lone '-' or '0x'. Ten digits are at most 40 bits in hexadecimal, so the loop cannot
  // overflow; the range is left to the callers.
  if (at == text.size() || text.size() - at > 10) return std::nullopt;
  long long value = 0;
  for (; at < text.size(); ++at) {
    const char c = text[at];
    int digit = c >= '0' && c <= '9' ? c - '0' : -1;
    if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (base == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    if (digit < 0) return std::nullopt;
    value = value * base + digit;
  }
  return negative ? -value : value;
}

// ---- Reading a source line ----

struct Token {
  std::string text;
  // Keeps a name apart from a keyword or separator of the same spelling, such as "rows" or "|".
  bool quoted = false;
};

// The line's tokens: quoted names, "|" and words between blanks; "#"
// outside quotes starts a comment.
std::vector<Token> Tokens(const std::string& line, int number) {
  std::vector<Token> tokens;
  // The loop has no step of its own; each branch that goes on moves i forward by at least one
  // character.
  for (size_t i = 0; i < line.size();) {
    const char c = line[i];
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
    } else if (c == '#') {
      break;
    } else if (c == '"') {
      // There is no escape for a quote: the next one ends the name, which is why Head writes
      // \x{22} for a quote within.
      const size_t close = line.find('"', i + 1);
      if (close == std::string::npos) throw CompileError(number, "a name not closed with '\"'");
      tokens.push_back({line.substr(i + 1, close - i - 1), true});
      i = close + 1;
    } else if (c == '|') {
      tokens.push_back({RowSeparator, false});
      ++i;
    } else {
      // A word also ends at '|', '#' or a quote, so '1|2' needs no blanks and gives three tokens.
      size_t end = line.find_first_of(" \t\r#\"|", i);
      if (end == std::string::npos) end = line.size();
      tokens.push_back({line.substr(i, end - i), false});
      i = end;
    }
  }
  return tokens;
}

class LineReader {
 public:
  LineReader(std::vector<Token> tokens, int number) : tokens_(std::move(tokens)), number_(number) {}

  [[noreturn]] void Fail(const std::string& what) const { throw CompileError(number_, what); }

  bool AtEnd() const { return next_ >= tokens_.size(); }
  const Token& Peek() const { return tokens_[next_]; }
  bool PeekIsNumber() const { return !AtEnd() && !Peek().quoted && ParseNumber(Peek().text).has_value(); }
  const Token& Take() {
    if (AtEnd()) Fail("the line ends too early");
    return tokens_[next_++];
  }
  std::string Word() {
    const Token& t = Take();
    if (t.quoted) Fail("expected a word, not the name \"" + t.text + "\"");
    return t.text;
  }
  long long Number(long long low, long long high, const std::string& what) {
    const Token& t = Take();
    const std::optional<long long> value = t.quoted ? std::nullopt : ParseNumber(t.text);
    if (!value) Fail("expected a number for " + what + ", not '" + t.text + "'");
    if (*value < low || *value > high)
      Fail(what + " " + t.text + " is not in " + std::to_string(low) + ".." + std::to_string(high));
    return *value;
  }
  uint8_t Byte(const std::string& what) { return static_cast<uint8_t>(Number(0, 255, what)); }
  // Accepts a 16-bit value in signed or unsigned spelling: -1 and 65535 both end up as the bits
  // 0xFFFF.
  int16_t Short(const std::string& what) { return static_cast<int16_t>(Number(-32768, 65535, what)); }

 private:
  std::vector<Token> tokens_;
  size_t next_ = 0;
  int number_;
};

void ReadHead(LineReader& in, IntonationRecord& record) {
  size_t keys = 0;
  // Stops at the quoted name, as PeekIsNumber is false for quoted text, even for a name such as
  // "12".
  while (in.PeekIsNumber()) {
    if (keys == record.keys.size()) in.Fail("a record has at most 5 keys");
    record.keys[keys++] = in.Byte("a key");
  }
  if (keys == 0) in.Fail("a record begins with its keys (1 to 5 numbers)");
  if (in.AtEnd() || !in.Peek().quoted) in.Fail("expected the record's name in quotes after its keys");
  const std::string source = in.Take().text;
  std::string error;
  std::optional<std::string> name = SourceToCp1252(source, error);
  if (!name) in.Fail("the name \"" + source + "\": " + error);
  // Measured after the conversion to CP1252, where each character is one byte. A name of 16 bytes
  // fills the field without a zero at its end, and Head copes with that.
  if (name->size() > record.name.size()) in.Fail("the name \"" + source + "\" is longer than 16 bytes");
  std::copy(name->begin(), name->end(), record.name.begin());
}

// Rows: groups of 1, 2, ... entries separated by "|"; "-" is 255, and a
// group of one "-" an absent row.
void ReadRows(LineReader& in, PositionRows& rows, const std::set<std::string>& keywords) {
  rows.bytes.fill(snv::RowAbsent);
  // The row number is also the count of entries the row needs. 'rows 3 | 4 5' closes row 1 with
  // {3} and row 2 with {4, 5}; 'rows 3 | 4' fails since row 2 has one entry.
  int row = 1;
  std::vector<uint8_t> entries;
  auto closeRow = [&] {
    if (row > static_cast<int>(snv::IntonationRowCount)) in.Fail("at most 5 rows");
    const bool absent = entries.size() == 1 && entries[0] == snv::RowAbsent;
    if (!absent && entries.size() != static_cast<size_t>(row))
      in.Fail("row " + std::to_string(row) + " needs " + std::to_string(row) + " entries (or one '-'), not " +
              std::to_string(entries.size()));
    // An absent row keeps the RowAbsent bytes from the fill above.
    if (!absent) std::copy(entries.begin(), entries.end(), rows.bytes.begin() + PositionRows::RowStart(row));
    entries.clear();
    ++row;
  };
  while (!in.AtEnd() && !in.Peek().quoted && keywords.count(in.Peek().text) == 0) {
    if (in.Peek().text == RowSeparator) {
      in.Take();
      closeRow();
    } else if (in.Peek().text == AbsentEntry) {
      in.Take();
      entries.push_back(snv::RowAbsent);
    } else {
      entries.push_back(in.Byte("a row entry"));
    }
  }
  // The last row has no '|' after it. This also makes 'rows' without entries an error, since row 1
  // needs one.
  closeRow();
}

// The fields after a record's name, each at most once, in any order.
class Fields {
 public:
  Fields(LineReader& in, std::set<std::string> names) : in_(in), names_(std::move(names)) {}

  // The next field's name, or "" at the end of the line.
  std::string Next() {
    // The empty string can serve as the end mark because a word token has at least one character.
    if (in_.AtEnd()) return {};
    const std::string name = in_.Word();
    if (names_.count(name) == 0) in_.Fail("unknown field '" + name + "' for this kind of record");
    if (!seen_.insert(name).second) in_.Fail("field '" + name + "' given twice");
    return name;
  }
  const std::set<std::string>& Names() const { return names_; }

 private:
  LineReader& in_;
  std::set<std::string> names_;
  std::set<std::string> seen_;
};

void ReadAPType(LineReader& in, snv::APTypeRecord& r) {
  Fields fields(in, {"default", "candidates", "fixed", "boundary", "parameters"});
  for (std::string name = fields.Next(); !name.empty(); name = fields.Next()) {
    if (name == "default") r.defaultAccent = in.Byte("the default accent");
    if (name == "candidates")
      while (in.PeekIsNumber()) r.candidates.push_back(in.Byte("a candidate accent"));
    if (name == "fixed") r.fixed = static_cast<uint32_t>(in.Number(0, 0xFFFFFFFFLL, "the fixed flag"));
    if (name == "boundary") r.boundaryIndex = in.Byte("the boundary index");
    if (name == "parameters") {
      r.parameter1 = static_cast<uint16_t>(in.Short("parameter 1"));
      r.parameter2 = static_cast<uint16_t>(in.Short("parameter 2"));
    }
  }
  if (r.candidates.size() > snv::MaxIntonationRecords) in.Fail("at most 255 candidates");
}

// Other names pass through without effect, as the caller has dealt with them and Next has refused
// unknown ones.
void ReadRowsAndRepeat(LineReader& in, Fields& fields, const std::string& name, PositionRows& rows) {
  if (name == "rows") ReadRows(in, rows, fields.Names());
  if (name == "repeat") {
    rows.repeatStart = in.Byte("the repeat start");
    rows.repeatEnd = in.Byte("the repeat end");
  }
}

void ReadIPType(LineReader& in, snv::IPTypeRecord& r) {
  // For a record without 'rows', which does not reach the fill in ReadRows.
  r.rows.bytes.fill(snv::RowAbsent);
  Fields fields(in, {"parameters", "rows", "repeat"});
  for (std::string name = fields.Next(); !name.empty(); name = fields.Next()) {
    if (name == "parameters")
      for (size_t i = 0; i < r.parameters.size(); ++i) r.parameters[i] = in.Short("parameter p" + std::to_string(i));
    ReadRowsAndRepeat(in, fields, name, r.rows);
  }
}

void ReadSentenceType(LineReader& in, snv::SentenceTypeRecord& r) {
  r.rows.bytes.fill(snv::RowAbsent);
  Fields fields(in, {"rows", "repeat"});
  for (std::string name = fields.Next(); !name.empty(); name = fields.Next()) ReadRowsAndRepeat(in, fields, name, r.rows);
}

template <typename RecordType, typename ReadBody>
void ReadRecord(LineReader& in, std::vector<RecordType>& table, ReadBody readBody) {
  // Keeps each index within a byte, the size in which records refer to each other.
  if (table.size() == snv::MaxIntonationRecords) in.Fail("a table holds at most 255 records");
  // The record is filled in place, and the reference holds because nothing is added to the table
  // meanwhile. A line that fails leaves it half filled, but the exception ends the compile and
  // drops the tables.
  RecordType& record = table.emplace_back();
  ReadHead(in, record);
  readBody(in, record);
  // Catches extra tokens after a boundary or accent, which have no fields; for the other kinds
  // Fields has read to the end of the line.
  if (!in.AtEnd()) in.Fail("unexpected '" + in.Take().text + "' at the end of the record");
}

void ReadLine(const std::string& line, int number, IntonationTables& tables) {
  LineReader in(Tokens(line, number), number);
  if (in.AtEnd()) return;
  const std::string kind = in.Word();
  auto nothing = [](LineReader&, IntonationRecord&) {};
  if (kind == "boundary") return ReadRecord(in, tables.boundaryTones, nothing);
  if (kind == "accent") return ReadRecord(in, tables.accents, nothing);
  if (kind == "ap") return ReadRecord(in, tables.apTypes, ReadAPType);
  if (kind == "ip") return ReadRecord(in, tables.ipTypes, ReadIPType);
  if (kind == "sentence") return ReadRecord(in, tables.sentenceTypes, ReadSentenceType);
  in.Fail("unknown record kind '" + kind + "' (boundary, accent, ap, ip or sentence)");
}

// ---- Writing the source ----

std::string Head(const char* kind, const IntonationRecord& record) {
  // Trailing zero keys are left out, but one key stays because ReadHead demands it: 5 0 0 0 0
  // becomes 5 and 0 7 0 0 0 becomes 0 7.
  size_t keys = record.keys.size();
  while (keys > 1 && record.keys[keys - 1] == 0) --keys;
  std::string out = kind;
  for (size_t i = 0; i < keys; ++i) out += " " + std::to_string(record.keys[i]);
  size_t length = record.name.size();
  while (length > 0 && record.name[length - 1] == '\0') --length;
  std::string name = Cp1252ToSource(std::string_view(record.name.data(), length));
  for (size_t at = name.find('"'); at != std::string::npos; at = name.find('"', at)) name.replace(at, 1, "\\x{22}");
  return out + " \"" + name + "\"";
}

std::string RowsText(const PositionRows& rows) {
  // Rows after the last one with an entry are dropped, since ReadRows starts from absent rows.
  int last = 0;
  for (int row = 1; row <= static_cast<int>(snv::IntonationRowCount); ++row)
    for (int i = 0; i < row; ++i)
      if (rows.bytes[PositionRows::RowStart(row) + static_cast<size_t>(i)] != snv::RowAbsent) last = row;
  if (last == 0) return {};
  std::string out = " rows";
  for (int row = 1; row <= last; ++row) {
    if (row > 1) out += " |";
    const auto begin = rows.bytes.begin() + PositionRows::RowStart(row);
    // A row without entries is one '-', while a partly filled one has a mark for each gap: row 2
    // with 255 and 4 reads '- 4'. In row 1 both spellings are the same.
    if (std::all_of(begin, begin + row, [](uint8_t b) { return b == snv::RowAbsent; })) {
      out += " -";
      continue;
    }
    for (auto it = begin; it != begin + row; ++it) out += *it == snv::RowAbsent ? " -" : " " + std::to_string(*it);
  }
  return out;
}

std::string RepeatText(const PositionRows& rows) {
  return " repeat " + std::to_string(rows.repeatStart) + " " + std::to_string(rows.repeatEnd);
}

// What a label reads as, for the reader of a dump.
std::string LabelNote(size_t index, const IntonationRecord& record) {
  std::optional<snv::ToneCode> tone = snv::ReadToneLabel(record.Label());
  char code[16];
  if (tone) std::snprintf(code, sizeof code, "0x%04X", *tone);
  return "  # " + std::to_string(index) + (tone ? std::string(", ") + code : ", no ToBI label");
}

std::string IndexNote(size_t index) { return "  # " + std::to_string(index); }

}  // namespace

std::vector<uint8_t> CompileIntonationSource(const std::string& source) {
  IntonationTables tables;
  // Without this the three bytes would become part of the first word, and the record kind would be
  // unknown.
  const std::string bom = "\xEF\xBB\xBF";
  std::istringstream lines(source.starts_with(bom) ? source.substr(bom.size()) : source);
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) ReadLine(line, number, tables);
  std::optional<std::vector<uint8_t>> bytes = snv::WriteIntonationTables(tables);
  if (!bytes) throw CompileError(0, "a table or a candidate list is longer than 255 entries");
  return *bytes;
}

std::optional<std::string> DecompileIntonationTables(const std::vector<uint8_t>& data) {
  IntonationTables t;
  if (!snv::ReadIntonationTables(data.data(), data.size(), t)) return std::nullopt;
  std::ostringstream out;
  out << "# boundary tones (ToBI labels)\n";
  for (size_t i = 0; i < t.boundaryTones.size(); ++i)
    out << Head("boundary", t.boundaryTones[i]) << LabelNote(i, t.boundaryTones[i]) << "\n";
  out << "# accents (ToBI labels)\n";
  for (size_t i = 0; i < t.accents.size(); ++i)
    out << Head("accent", t.accents[i]) << LabelNote(i, t.accents[i]) << "\n";
  out << "# AP types: accents and boundary tones by index\n";
  for (size_t i = 0; i < t.apTypes.size(); ++i) {
    const snv::APTypeRecord& r = t.apTypes[i];
    // int{} makes the stream print a number; a uint8_t would come out as a character.
    out << Head("ap", r) << " default " << int{r.defaultAccent};
    if (!r.candidates.empty()) {
      out << " candidates";
      for (uint8_t c : r.candidates) out << " " << int{c};
    }
    // Signed output writes a value such as 0xFFFF as -1, and Short reads it back to the same bits.
    out << " fixed " << r.fixed << " boundary " << int{r.boundaryIndex} << " parameters "
        << static_cast<int16_t>(r.parameter1) << " " << static_cast<int16_t>(r.parameter2) << IndexNote(i) << "\n";
  }
  out << "# IP types: parameters p0-p7, AP types by position\n";
  for (size_t i = 0; i < t.ipTypes.size(); ++i) {
    const snv::IPTypeRecord& r = t.ipTypes[i];
    out << Head("ip", r) << " parameters";
    for (int16_t p : r.parameters) out << " " << p;
    out << RowsText(r.rows) << RepeatText(r.rows) << IndexNote(i) << "\n";
  }
  out << "# sentence types: IP types by position\n";
  for (size_t i = 0; i < t.sentenceTypes.size(); ++i) {
    const snv::SentenceTypeRecord& r = t.sentenceTypes[i];
    out << Head("sentence", r) << RowsText(r.rows) << RepeatText(r.rows) << IndexNote(i) << "\n";
  }
  std::string text = out.str();
  text.pop_back();  // the text form adds the line end before the closing tag
  return text;
}

PayloadCompiler IntonationSourceCompiler() {
  PayloadCompiler compiler;
  compiler.name = "intonation";
  compiler.contexts.push_back({snv::MakeChunkId("DATA"), snv::MakeChunkId("INTO")});
  // CompiledForm passes over a compiler that lacks one direction, so both are set.
  compiler.compile = CompileIntonationSource;
  compiler.decompile = DecompileIntonationTables;
  return compiler;
}

}  // namespace snvfont
