/*
 * Feeds traces written by hand through a BriefTrace and compares the whole text it writes with an
 * expected string. The UnitText constants describe single units, DumpOf wraps them in the trace's
 * layout, and Brief passes the result on line by line and reads back what was written. Several
 * dumps joined in one string stand for modules running one after another, so what is expected of a
 * module can depend on the one before it.
 */
#include "tools/chaintrace/BriefTrace.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace chaintrace {
namespace {

// The unit dump of a module in the trace's own form: each unit a list of
// records and the lines of its DATA block.
struct UnitText {
  std::vector<std::string> records;
  // Printed as it stands in DATA(n) and not worked out from `data`: kWord says 16 although its
  // text has five characters.
  unsigned dataLength;
  std::vector<std::string> data;  // with their tabs
};

// Units are numbered from 0 by their place in the list. The name gets its "Engine" prefix here, so
// a case passes "MainBase" and the trace reads "EngineMainBase".
std::string DumpOf(const std::string& module, const std::vector<UnitText>& units) {
  std::string text = "\nEngine" + module + "\n{\n";
  for (size_t i = 0; i < units.size(); ++i) {
    text += "\tUnit(" + std::to_string(i) + ")\n\t{\n\t\tINFO\n\t\t{\n";
    for (const std::string& record : units[i].records) text += "\t\t\t" + record + "\n";
    text += "\t\t}\n\t\tDATA(" + std::to_string(units[i].dataLength) + ")\n\t\t{\n";
    // Unlike the records above, these lines get no indentation here, so each must bring its own
    // tabs.
    for (const std::string& line : units[i].data) text += line + "\n";
    text += "\t\t}\n\t}\n";
  }
  return text + "}\n";
}

std::string Brief(const std::string& trace, std::vector<std::string> modules = {}) {
  std::FILE* out = std::tmpfile();
  BriefTrace brief(out, std::move(modules));
  std::istringstream lines(trace);
  for (std::string line; std::getline(lines, line);) brief.Line(line);
  // Finish has to come before the rewind, so that whatever it still writes is part of the text
  // read back.
  brief.Finish();
  std::rewind(out);
  std::string text;
  // An int, so that EOF stays distinct from a byte 0xFF.
  for (int c; (c = std::fgetc(out)) != EOF;) text += static_cast<char>(c);
  std::fclose(out);
  return text;
}

const UnitText kWord = {{"MsgWord (Offset 0, Length 5)"},
                        16,
                        {"\t\t\tpointer (0x1234)(5)->", "\t\t\t{", "\t\t\t\tHallo", "\t\t\t}"}};
// The two lines under the first pointer come out in one pair of quotes, joined by a written-out
// \n; the second pointer gives a quoted text of its own.
const UnitText kTwoTexts = {{"MsgSentence (Offset 0, Length 11)"},
                            32,
                            {"\t\t\tpointer (0x1)(6)->", "\t\t\t{", "\t\t\t\tErste", "\t\t\t\tZeile", "\t\t\t}",
                             "\t\t\tpointer (0x2)(4)->", "\t\t\t{", "\t\t\t\tzwei", "\t\t\t}"}};
const UnitText kBytes = {{}, 3, {"\t\t\t00000000  01 02 03 .. .. .. .. .. .. .. .. .. .. .. .. ..  [...             ]"}};
const UnitText kPhonemes = {{"PCWORD (Info 00000001)"}, 6, {"\t\t\t#h'a:lo"}};
const UnitText kEmpty = {{}, 0, {}};

TEST(BriefTrace, OneLinePerUnitAndUnchangedModulesByName) {
  struct Case {
    const char* what;
    std::string trace;
    std::vector<std::string> modules;
    std::string brief;
  };
  const Case cases[] = {
      {"a word unit", DumpOf("PreParserBase", {kWord}), {}, "PreParserBase:\n  MsgWord (Offset 0, Length 5) | \"Hallo\"\n"},
      {"two texts, one of two lines", DumpOf("MainBase", {kTwoTexts}), {},
       "MainBase:\n  MsgSentence (Offset 0, Length 11) | \"Erste\\nZeile\" | \"zwei\"\n"},
      {"bytes told by their size, phonemes as they stand", DumpOf("ParserBase", {kBytes, kPhonemes}), {},
       "ParserBase:\n  3 bytes of data\n  PCWORD (Info 00000001) | #h'a:lo\n"},
      {"an empty unit", DumpOf("AudioOutBase", {kEmpty}), {}, "AudioOutBase:\n  (empty unit)\n"},
      {"modules that pass on what they get",
       DumpOf("MainBase", {kWord}) + DumpOf("InterpreterBase", {kWord}) + DumpOf("TextFXBase", {kWord}) +
           DumpOf("PreParserBase", {kBytes}) + DumpOf("ParserBase", {kBytes}),
       {},
       "MainBase:\n  MsgWord (Offset 0, Length 5) | \"Hallo\"\nInterpreterBase, TextFXBase: send on what they get\n"
       "PreParserBase:\n  3 bytes of data\nParserBase: sends on what it gets\n"},
      {"other trace lines as they stand", "font a.snv: 2 components\n" + DumpOf("MainBase", {kEmpty}), {},
       "font a.snv: 2 components\nMainBase:\n  (empty unit)\n"},
      {"only the modules asked for", DumpOf("MainBase", {kWord}) + DumpOf("PreParserBase", {kBytes}),
       {"PreParserBase"}, "PreParserBase:\n  3 bytes of data\n"},
  };
  // Each case gets a fresh BriefTrace, so no module is compared with one from an earlier case.
  for (const Case& c : cases) EXPECT_EQ(Brief(c.trace, c.modules), c.brief) << c.what;
}

}  // namespace
}  // namespace chaintrace
