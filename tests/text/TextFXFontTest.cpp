/*
 * Takes text rules the whole way through the engine: a font file is written and loaded, a sentence
 * is processed, and the part of the trace that TextFX sent is compared. After unloading, the same
 * sentence must come through unchanged.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/fonts/FontWriter.h"
#include "engine/chain/MainBase.h"
#include "engine/framework/Records.h"
#include "engine/framework/TextReference.h"
#include "engine/framework/Trace.h"
#include "tests/fonts/FontFiles.h"

namespace snv {
namespace {

// What one module sent, cut out of the trace of a whole call.
std::string DumpOf(const std::string& trace, const std::string& module) {
  // A module's part runs from its header to the next "\nEngine" or to the end of the trace; a
  // module that sent nothing gives "".
  std::string header = "\nEngine" + module + "\n{\n";
  size_t start = trace.find(header);
  if (start == std::string::npos) return {};
  size_t end = trace.find("\nEngine", start + header.size());
  return trace.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

class TextFXFontTest : public FontDirectoryTest {
 protected:
  std::string WriteRuleFont() {
    // Each line ends in 0xFF, and the rule line starts with 0x7F.
    const std::string rules = "[Axiome_1]\xFF\x7FR0=^'Dr.' @'Doktor'\xFF";
    FontWriter font = NewFont();
    FontWriter::AddComponent(font.Body(), TextFXBase::ChunkIdTXFX, MakeTestUuid(0x42), "Regeln",
                             std::vector<uint8_t>(rules.begin(), rules.end()));
    return Write("regeln.snv", font);
  }

  std::string Speak(const std::string& text) {
    UnitWriter w;
    Stream units;
    rec::AddOffsetLength(w, rec::MsgSentence, 0, static_cast<int32_t>(text.size()));
    AppendTextReference(w, text.c_str(), static_cast<uint32_t>(text.size()));
    w.FlushUnit(units);
    // Tracing has to be on before Process, and the text is taken before TraceStop.
    TraceStartInMemory(TraceLevelUnits, TraceUnits);
    EXPECT_EQ(engine_.Process(units.Data(), units.Length()), 1);
    std::string trace = TraceTake();
    TraceStop();
    return DumpOf(trace, "TextFXBase");
  }

  MainBase engine_;
};

TEST_F(TextFXFontTest, TheRulesOfAFontRewriteTextInTheEngineUntilUnloaded) {
  ASSERT_EQ(engine_.LoadFontFile(WriteRuleFont()), 1);
  // The cast relies on TextFX being the second module of the engine.
  auto* textFX = static_cast<TextFXBase*>(engine_.Modules()[1]);
  ASSERT_TRUE(textFX->HasRules());

  std::string rewritten = Speak("Dr. Meier");
  // The length 3 is that of "Dr." in the source, not of "Doktor".
  EXPECT_NE(rewritten.find("\t\t\tMsgWord (Offset 0, Length 3)\n"), std::string::npos) << rewritten;
  EXPECT_NE(rewritten.find("\t\t\t\tDoktor\n"), std::string::npos) << rewritten;
  EXPECT_NE(rewritten.find("\t\t\t\t Meier\n"), std::string::npos) << rewritten;

  // Unloading from the engine takes effect in TextFX.
  EXPECT_EQ(engine_.UnloadAll(), 1);
  // The module outlives the unloading; just its rules go, so the pointer is still good here.
  EXPECT_FALSE(textFX->HasRules());
  std::string plain = Speak("Dr. Meier");
  EXPECT_EQ(plain.find("MsgWord"), std::string::npos) << plain;
  EXPECT_NE(plain.find("\t\t\t\tDr. Meier\n"), std::string::npos) << plain;
}

}  // namespace
}  // namespace snv
