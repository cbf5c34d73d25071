/*
 * Condenses a trace, fed in line by line, by following its nesting. Line separates dumps from
 * other lines; inside a dump, DumpLine sorts lines by their leading tabs into records and data,
 * and EndUnit joins these into one string. EndDump compares the finished units with those printed
 * last and either prints them or only notes the module's name. Noted names are held back until
 * something else is printed, so Finish has to be the last call.
 */
#include "tools/chaintrace/BriefTrace.h"

#include <cctype>
#include <cstdlib>
#include <utility>

namespace chaintrace {

namespace {

constexpr std::string_view DumpStart = "Engine";

size_t Tabs(std::string_view line) {
  size_t n = 0;
  while (n < line.size() && line[n] == '\t') ++n;
  return n;
}

// "0000a0b0  12 34 ...  [....]": a line of a hex dump.
bool IsHexLine(std::string_view text) {
  // The size test comes first, since it makes the access to text[8] valid.
  if (text.size() < 10 || text[8] != ' ') return false;
  for (size_t i = 0; i < 8; ++i)
    if (!std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
  return true;
}

}  // namespace

void BriefTrace::Print(const std::string& text) { std::fputs(text.c_str(), out_); }

void BriefTrace::Line(std::string_view line) {
  if (!inDump_) {
    // A dump opens with "Engine" and the module's name as one word: "EngineParserBase" gives
    // "ParserBase". The bare word, or a line with a blank in it, is an ordinary line.
    if (line.starts_with(DumpStart) && line.size() > DumpStart.size() && line.find(' ') == std::string_view::npos) {
      inDump_ = true;
      current_ = Dump{std::string(line.substr(DumpStart.size())), {}};
      return;
    }
    // The empty line that opens every dump.
    if (line.empty()) return;
    // The names held back come from earlier in the trace, so they go out before this line.
    FlushUnchanged();
    Print(std::string(line) + "\n");
    return;
  }
  // Only a brace without tabs closes the dump; those of units and data are indented.
  if (line == "}") {
    EndDump();
    return;
  }
  DumpLine(line);
}

void BriefTrace::DumpLine(std::string_view line) {
  size_t tabs = Tabs(line);
  std::string_view text = line.substr(tabs);
  if (text == "{" || text == "}") {
    // The end of a unit: "}" with one tab.
    if (tabs == 1 && text == "}") EndUnit();
    if (tabs == 2 && text == "}" && inData_) inData_ = false;
    return;
  }
  if (tabs == 1) return;  // "Unit(n)"
  if (tabs == 2) {
    if (text.starts_with("DATA(")) {
      inData_ = true;
      // strtoul stops at the bracket: "DATA(12)" gives 12.
      dataLength_ = static_cast<unsigned>(std::strtoul(std::string(text.substr(5)).c_str(), nullptr, 10));
    }
    return;  // "INFO", "DATA(n)"
  }
  if (!inData_) {
    if (!records_.empty()) records_ += " | ";
    records_ += text;
    return;
  }
  if (tabs >= 4) {
    // A line of a text the unit refers to; the trace breaks texts at their
    // line ends and after long lines at a blank.
    if (!text_.empty() && text_.back() != ' ') text_ += "\\n";
    text_ += text;
    return;
  }
  if (text.starts_with("pointer (")) {
    // A unit can refer to several texts; this closes the one before.
    EndText();
    hasText_ = true;
    return;
  }
  if (IsHexLine(text)) return;  // told by its size below
  pieces_.emplace_back(text);
}

void BriefTrace::EndText() {
  // hasText_ and not the length decides, so an empty text still shows as a pair of quotes.
  if (hasText_) pieces_.push_back("\"" + text_ + "\"");
  text_.clear();
  hasText_ = false;
}

void BriefTrace::EndUnit() {
  EndText();
  std::string unit = records_;
  // The size is given only when no text or other readable line came out of the data.
  if (pieces_.empty() && dataLength_ > 0) pieces_.push_back(std::to_string(dataLength_) + " bytes of data");
  for (const std::string& piece : pieces_) unit += (unit.empty() ? "" : " | ") + piece;
  current_.units.push_back(unit.empty() ? "(empty unit)" : unit);
  records_.clear();
  pieces_.clear();
  dataLength_ = 0;
  inData_ = false;
}

bool BriefTrace::Shown(const std::string& module) const {
  if (modules_.empty()) return true;
  for (const std::string& name : modules_)
    if (name == module) return true;
  return false;
}

void BriefTrace::EndDump() {
  inDump_ = false;
  // A module left out does not touch previousUnits_, so the next one shown is compared with the
  // last printed dump, not with its direct neighbour.
  if (!Shown(current_.module)) return;
  if (current_.units == previousUnits_) {
    unchanged_.push_back(current_.module);
    return;
  }
  FlushUnchanged();
  Print(current_.module + ":\n");
  for (const std::string& unit : current_.units) Print("  " + unit + "\n");
  previousUnits_ = std::move(current_.units);
}

void BriefTrace::FlushUnchanged() {
  if (unchanged_.empty()) return;
  std::string names;
  for (size_t i = 0; i < unchanged_.size(); ++i) names += (i == 0 ? "" : ", ") + unchanged_[i];
  Print(names + (unchanged_.size() == 1 ? ": sends on what it gets\n" : ": send on what they get\n"));
  unchanged_.clear();
}

void BriefTrace::Finish() {
  // A trace cut off inside a dump still shows the units that were complete.
  if (inDump_) EndDump();
  FlushUnchanged();
}

}  // namespace chaintrace
