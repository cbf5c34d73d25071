/*
 * Loads a complete voice font into the engine, speaks sentences with inline effect tags and checks
 * the result in two places. The trace of the call shows which module sent a record on, and the
 * effects module itself shows the definition and chain it ended up with. The fixture builds and
 * loads the font anew for each test, so a tag spoken in one test cannot change the effects in
 * another. Tracing is shared by the whole process and is therefore switched on only around a call.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/chain/MainBase.h"
#include "engine/framework/Records.h"
#include "engine/framework/TextReference.h"
#include "engine/framework/Trace.h"
#include "engine/signal/effects/GainEffect.h"
#include "tests/fonts/FontFiles.h"
#include "tools/snvfont/FontText.h"

// The whole chain with a font built by snvfont from its text form: the
// German tokenizer rules of the demo voice and two presets. The presets are
// applied as the voice is loaded, and the inline tag #AFX=...# reaches
// AudioFXBase as an AudioFX record through every module before it.

namespace snv {
namespace {

std::string FixtureText(const std::string& name) {
  std::ifstream in(std::string(SONVEL_FIXTURES) + "/" + name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

int Accept(const uint8_t*, uint32_t, void*) { return 1; }

// What one module sent, cut out of the trace of a call.
std::string DumpsOf(const std::string& trace, const std::string& module) {
  // The line break and brace after the name keep a module whose name merely begins the same from
  // matching. A dump reaches to the next "\nEngine" or, for the last one, to the end of the trace.
  const std::string header = "\nEngine" + module + "\n{\n";
  std::string dumps;
  for (size_t at = trace.find(header); at != std::string::npos; at = trace.find(header, at + 1)) {
    size_t end = trace.find("\nEngine", at + header.size());
    dumps += trace.substr(at, end == std::string::npos ? std::string::npos : end - at);
  }
  return dumps;
}

CatalogueEntry Entry(const char* guid) {
  CatalogueEntry entry;
  entry.uuid = *ParseGuid(guid);
  return entry;
}

// Has to match the first preset of effects.txt character for character. The names after $ label
// values that a settings tag can address.
const char* const HallText = "{Hall:RV=1:$Pre=20(ms),0.9995,$Damp=0.0005,$Decay=0.5,$Mix=0.25;}GA=1:$Vol=-3;";

class AudioFXChainTest : public FontDirectoryTest {
 protected:
  void SetUp() override {
    FontDirectoryTest::SetUp();
    engine_.SetOutputCallback(&Accept, nullptr);
    const std::vector<uint8_t> bytes =
        snvfont::BuildFontText({FixtureText("effects.txt"), "effects.txt", SONVEL_FIXTURES, std::nullopt});
    ASSERT_EQ(engine_.LoadFontFile(WriteBytes("effects.snv", bytes)), 1);
  }
  void TearDown() override {
    // Stops the trace even when a test ends early, so that it does not run on into the next test.
    TraceStop();
    FontDirectoryTest::TearDown();
  }

  // Speaks the text; the trace of the whole call.
  std::string Speak(const std::string& text) {
    UnitWriter w;
    Stream units;
    rec::AddOffsetLength(w, rec::MsgSentence, 0, static_cast<int32_t>(text.size()));
    AppendTextReference(w, text.c_str(), static_cast<uint32_t>(text.size()));
    w.FlushUnit(units);
    TraceStartInMemory(TraceLevelUnits, TraceUnits);
    EXPECT_EQ(engine_.Process(units.Data(), units.Length()), 1);
    std::string trace = TraceTake();
    TraceStop();
    return trace;
  }

  // The cast is not checked at run time, so the index 8 has to follow any change in the order of
  // the engine's modules.
  AudioFXBase& Effects() { return *static_cast<AudioFXBase*>(engine_.Modules()[8]); }

  MainBase engine_;
};

TEST_F(AudioFXChainTest, TheVoicesPresetIsCurrentAndApplied) {
  EXPECT_EQ(Effects().Components().Count(), 2u);
  EXPECT_EQ(Effects().QueryVoice(Entry("{A2000001-0000-0000-0000-000000000001}")), 3);
  EXPECT_EQ(Effects().QueryVoice(Entry("{A2000002-0000-0000-0000-000000000001}")), 2);
  EXPECT_EQ(Effects().Effects().Definition(), HallText);
  EXPECT_TRUE(Effects().Effects().Processing());
  ASSERT_NE(Effects().Effects().Chain(), nullptr);
  EXPECT_EQ(Effects().Effects().Chain()->EffectCount(), 2u);
}

TEST_F(AudioFXChainTest, ASettingsTagChangesALabelledValueOfThePreset) {
  std::string trace = Speak("Hallo #AFX=$Vol=-9;$RV=0;# Welt.");
  EXPECT_NE(DumpsOf(trace, "MSeg2AudioBase").find("AudioFX (Effect \"$Vol=-9;$RV=0;\")"), std::string::npos)
      << DumpsOf(trace, "MSeg2AudioBase");
  EXPECT_EQ(DumpsOf(trace, "AudioFXBase").find("AudioFX ("), std::string::npos) << "AudioFXBase takes the record";
  // 10^(-9 / 20) × 8192 = 2906.6.
  const IoStage& chain = *Effects().Effects().Chain();
  // Effects are numbered in the order of the definition: 0 is the reverberation RV, 1 the gain GA.
  // The reference cast throws if another effect stands there.
  EXPECT_EQ(dynamic_cast<const GainEffect&>(chain.Effect(1)).Factor(), 2906);
  EXPECT_FALSE(chain.Effect(0).Enabled());
  EXPECT_EQ(Effects().Effects().Definition(), HallText) << "settings leave the definition as it was";
}

// The tag names an effect instead of a label, so it replaces both effects of the preset, where a
// settings tag would keep them.
TEST_F(AudioFXChainTest, ADefinitionTagBuildsANewChain) {
  Speak("#AFX=DL=1:$Echo=250,0.5,0.3;#Hallo Welt.");
  EXPECT_EQ(Effects().Effects().Definition(), "DL=1:$Echo=250,0.5,0.3;");
  ASSERT_NE(Effects().Effects().Chain(), nullptr);
  EXPECT_EQ(Effects().Effects().Chain()->EffectCount(), 1u);
  EXPECT_EQ(Effects().Effects().Chain()->Effect(0).Key(), "DL");
}

}  // namespace
}  // namespace snv
