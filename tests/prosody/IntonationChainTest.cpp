#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/chain/MainBase.h"
#include "engine/framework/Trace.h"
#include "engine/text/MarkedCodes.h"
#include "tests/fonts/FontFiles.h"
#include "tests/prosody/IntonationUnits.h"
#include "tools/snvfont/FontText.h"

// The voice fixtures built by snvfont from their text form, loaded into the
// engine: words as the parser sends them pass PhonFX and Intonation, and the
// trace shows what each module sent.

namespace snv {
namespace {

std::string FixtureText(const std::string& name) {
  std::ifstream in(std::string(SONVEL_FIXTURES) + "/" + name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// What one module sent, cut out of the trace of a whole call.
std::string DumpOf(const std::string& trace, const std::string& module) {
  const std::string header = "\nEngine" + module + "\n{\n";
  const size_t start = trace.find(header);
  if (start == std::string::npos) return {};
  const size_t end = trace.find("\nEngine", start + header.size());
  return trace.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// The records of unit n of a dump, as the trace shows them.
std::string UnitOf(const std::string& dump, int n) {
  const std::string head = "\tUnit(" + std::to_string(n) + ")\n";
  const size_t start = dump.find(head);
  if (start == std::string::npos) return {};
  const size_t end = dump.find("\tUnit(", start + head.size());
  return dump.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

class IntonationChainTest : public FontDirectoryTest {
 protected:
  void LoadFixture(const std::string& name) {
    const std::vector<uint8_t> bytes =
        snvfont::BuildFontText({FixtureText(name), name, SONVEL_FIXTURES, std::nullopt});
    ASSERT_EQ(engine_.LoadFontFile(WriteBytes(name + ".snv", bytes)), 1) << name;
  }

  // The call handed to PhonFX, as the parser would, traced through the
  // rest of the chain.
  std::string Speak(const intonationtest::Call& call) {
    TraceStartInMemory(TraceLevelUnits, TraceUnits);
    EXPECT_EQ(engine_.Modules()[4]->Process(call.Units(), call.Length()), 1);
    std::string trace = TraceTake();
    TraceStop();
    return trace;
  }

  MainBase engine_;
};

TEST_F(IntonationChainTest, AVoicesRulesAndTablesReachThePronunciationsAndTheWords) {
  LoadFixture("rule-sets.txt");
  LoadFixture("intonation.txt");
  intonationtest::Call call;
  call.Word({{rec::PCWORD, 1}, {rec::PCIP, 1}, {rec::PCAP, 1}, {rec::PCRP, 1}, {rec::PCSentence, 1}})
      .Word({{rec::PCWORD, 1}})
      .Word({{rec::PCWORD, 1}});
  const std::string trace = Speak(call);

  // The PHFX rule lengthens every "a" of "#h'as".
  const std::string phonFX = DumpOf(trace, "PhonFXBase");
  EXPECT_NE(UnitOf(phonFX, 0).find("\t\t\t#h'a:s\n"), std::string::npos) << phonFX;

  // One IP of "statement" with one AP of "final": every word gets its
  // default accent, the last word the phrase records.
  const std::string intonation = DumpOf(trace, "IntonationBase");
  const std::string first = UnitOf(intonation, 0);
  EXPECT_NE(first.find("\t\t\tPCSentence (Info 00000032)\n\t\t\tPCAccent (Info 00000016)\n"
                       "\t\t\tVMTone (ToBI: 0x02a0 !H*)\n\t\t}\n"),
            std::string::npos)
      << intonation;
  EXPECT_EQ(first.find("PCIP"), std::string::npos) << intonation;
  EXPECT_EQ(UnitOf(intonation, 1).find("PCIP"), std::string::npos) << intonation;
  EXPECT_NE(UnitOf(intonation, 2).find("\t\t\tPCAccent (Info 00000016)\n"
                                       "\t\t\tVMTone (ToBI: 0x02a0 !H*)\n"
                                       "\t\t\tPCRP (Info 00000001)\n"
                                       "\t\t\tPCAP (Info 0000001F)\n"
                                       "\t\t\tVMDefineAP (140)(60)\n"
                                       "\t\t\tPCIP (Info 00000028)\n"
                                       "\t\t\tVMDefineIP (-15)(-39,51)(27,-15)(-45,-25,35)\n"),
            std::string::npos)
      << intonation;
}

}  // namespace
}  // namespace snv
