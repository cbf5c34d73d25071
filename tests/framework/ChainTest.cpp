#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/chain/MainBase.h"
#include "engine/framework/Records.h"
#include "engine/framework/TextReference.h"
#include "platform/audio/WaveFormat.h"

namespace snv {
namespace {

// What reaches the owner at the end of the chain.
struct Delivery {
  std::vector<std::vector<uint8_t>> streams;
  int answer = 1;

  static int Callback(const uint8_t* units, uint32_t length, void* user) {
    auto* self = static_cast<Delivery*>(user);
    self->streams.emplace_back(units, units + length);
    return self->answer;
  }
};

std::vector<uint8_t> OneTextUnit(const std::string& text) {
  UnitWriter w;
  Stream out;
  rec::AddOffsetLength(w, rec::MsgSentence, 0, static_cast<int32_t>(text.size()));
  AppendTextReference(w, text.c_str(), static_cast<uint32_t>(text.size()));
  w.FlushUnit(out);
  return std::vector<uint8_t>(out.Data(), out.Data() + out.Length());
}

class ChainTest : public ::testing::Test {
 protected:
  void SetUp() override { engine_.SetOutputCallback(&Delivery::Callback, &delivery_); }

  MainBase engine_;
  Delivery delivery_;
  const std::string text_ = "Hallo Welt.";
};

TEST_F(ChainTest, ModulesAreLinkedInChainOrder) {
  std::vector<std::string> names;
  Base* previous = &engine_;
  for (Base* module : engine_.Modules()) {
    EXPECT_EQ(module->Prev(), previous);
    EXPECT_EQ(previous->Next(), module);
    names.push_back(module->GetName());
    previous = module;
  }
  EXPECT_EQ(previous->Next(), nullptr);
  EXPECT_EQ(names, (std::vector<std::string>{"InterpreterBase", "TextFXBase", "PreParserBase", "ParserBase",
                                             "PhonFXBase", "IntonationBase", "Phon2MSegBase", "MSeg2AudioBase",
                                             "AudioFXBase", "AudioOutBase"}));
}

TEST_F(ChainTest, AUnitStreamPassesAllElevenModules) {
  std::vector<uint8_t> units = OneTextUnit(text_);
  ASSERT_EQ(engine_.Process(units.data(), static_cast<uint32_t>(units.size())), 1);
  // The interpreter sends the text as one piece, then the call's MsgFinish;
  // AudioFXBase sends that call's unit without the record, then the
  // MsgFinish in a unit of its own after any tails.
  ASSERT_EQ(delivery_.streams.size(), 3u);
  UnitReader piece(delivery_.streams[0].data(), delivery_.streams[0].size());
  ASSERT_FALSE(piece.Empty());
  Record r;
  // Without a rule set the preparser passes the piece on but takes out its
  // MsgSentence, which only steers its own position accounting; the text
  // reference is no sound and stops where audio is made (MSeg2AudioBase).
  EXPECT_FALSE(piece.FirstRecord(r));
  EXPECT_EQ(piece.DataLength(), 0u);
  UnitReader bare(delivery_.streams[1].data(), delivery_.streams[1].size());
  EXPECT_FALSE(bare.FirstRecord(r));
  UnitReader finish(delivery_.streams[2].data(), delivery_.streams[2].size());
  ASSERT_TRUE(finish.FirstRecord(r));
  EXPECT_EQ(r.kind, rec::MsgFinish);
  EXPECT_EQ(finish.DataLength(), 0u);
}

TEST_F(ChainTest, AbortStopsTheChainUntilReset) {
  std::vector<uint8_t> units = OneTextUnit(text_);
  EXPECT_FALSE(engine_.Abort());
  EXPECT_TRUE(engine_.Abort());  // already set
  EXPECT_TRUE(engine_.IsAborted());
  for (Base* module : engine_.Modules()) EXPECT_TRUE(module->TestFlag(FlagAbort)) << module->GetName();
  EXPECT_EQ(engine_.Process(units.data(), static_cast<uint32_t>(units.size())), 0);
  EXPECT_TRUE(delivery_.streams.empty());

  EXPECT_FALSE(engine_.Reset());  // a bit was set
  EXPECT_TRUE(engine_.Reset());
  EXPECT_FALSE(engine_.IsAborted());
  EXPECT_EQ(engine_.Process(units.data(), static_cast<uint32_t>(units.size())), 1);
  EXPECT_EQ(delivery_.streams.size(), 3u);  // the piece, the finishing call's unit and MsgFinish
}

TEST_F(ChainTest, AbortedModuleDoesNotCallItsSuccessor) {
  std::vector<Base*> modules = engine_.Modules();
  Base* parser = modules[3];
  parser->SetFlag(FlagAbort, 1);  // reaches the parser and everything after it
  std::vector<uint8_t> units = OneTextUnit(text_);
  EXPECT_EQ(engine_.Process(units.data(), static_cast<uint32_t>(units.size())), 0);
  EXPECT_NE(modules[2]->LastData(), nullptr);       // the pre-parser handed it on
  EXPECT_EQ(parser->LastData(), nullptr);           // the parser refused
  EXPECT_FALSE(modules[2]->TestFlag(FlagAbort));
}

TEST_F(ChainTest, CallbackRefusalTravelsBackToTheOwner) {
  delivery_.answer = 0;
  std::vector<uint8_t> units = OneTextUnit(text_);
  EXPECT_EQ(engine_.Process(units.data(), static_cast<uint32_t>(units.size())), 0);
  Base* audioOut = engine_.Modules().back();
  EXPECT_EQ(audioOut->Process(units.data(), 0), 1);  // nothing to deliver
}

TEST_F(ChainTest, ParameterOperationsAreAnsweredByMSeg2Audio) {
  EXPECT_EQ(engine_.GetSpeed(), 100);
  EXPECT_EQ(engine_.SetSpeed(140), 100);
  EXPECT_EQ(engine_.GetSpeed(), 140);
  EXPECT_EQ(engine_.SetVolume(200), 100);
  EXPECT_EQ(engine_.GetVolumeLevel(), 60);
  EXPECT_EQ(engine_.SetVolume(0), 200);
  EXPECT_EQ(engine_.GetVolumeLevel(), -1000);
  EXPECT_EQ(engine_.Modules()[7]->GetSpeed(), 140);
  EXPECT_EQ(engine_.Modules()[8]->GetSpeed(), 0);  // after MSeg2Audio nothing answers
}

TEST_F(ChainTest, GermanLettersAndBaseCharacterClasses) {
  struct Case {
    uint8_t c;
    bool alpha, upper, lower, digit, punct, space;
  };
  const Case cases[] = {
      {0xDF, true, false, false, false, false, false}, {0xC4, true, false, false, false, false, false},
      {0xFC, true, false, false, false, false, false}, {0xC0, false, false, false, false, false, false},
      {'A', true, true, false, false, false, false},   {'z', true, false, true, false, false, false},
      {'7', false, false, false, true, false, false},  {'.', false, false, false, false, true, false},
      {'~', false, false, false, false, true, false},  {' ', false, false, false, false, false, true},
      {'\r', false, false, false, false, false, true}, {0x7F, false, false, false, false, false, false},
      {0xA0, false, false, false, false, false, false},
  };
  // Asked of the first text module, the questions travel to the parser,
  // which answers with the base rules while it holds no data.
  Base* interpreter = engine_.Modules()[0];
  for (const Case& c : cases) {
    EXPECT_EQ(interpreter->IsAlpha(c.c), c.alpha) << int{c.c};
    EXPECT_EQ(interpreter->IsAlnum(c.c), c.alpha || c.digit) << int{c.c};
    EXPECT_EQ(interpreter->IsUpper(c.c), c.upper) << int{c.c};
    EXPECT_EQ(interpreter->IsLower(c.c), c.lower) << int{c.c};
    EXPECT_EQ(interpreter->IsDigit(c.c), c.digit) << int{c.c};
    EXPECT_EQ(interpreter->IsPunct(c.c), c.punct) << int{c.c};
    EXPECT_EQ(interpreter->IsSpace(c.c), c.space) << int{c.c};
  }
  EXPECT_EQ(interpreter->CompareNoCase("Hallo", "hALLO"), 0);
  EXPECT_LT(interpreter->CompareNoCase("abc", "abd"), 0);
  EXPECT_NE(interpreter->CompareNoCase("\xC4", "\xE4"), 0);  // German letters are not folded
  EXPECT_EQ(interpreter->CompareNoCaseN("Hausboot", "HAUSTÜR", 4), 0);
  EXPECT_EQ(interpreter->MapChar('x'), 'x');
}

// A module that records the character questions it is asked.
class QuestionCounter : public Base {
 public:
  using Base::Base;
  int Process(const uint8_t*, uint32_t) override { return 1; }
  bool IsAlpha(uint8_t) override {
    ++asked;
    return false;
  }
  int CountAnalyses(const char*, int) override { return 7; }
  int SelectVoiceByName(const char* name, int, int, int) override {
    lastName = name;
    return 5;
  }
  int asked = 0;
  std::string lastName;
};

TEST(UpstreamTextModules, AskTheirSuccessorAndFallBackWithoutOne) {
  QuestionCounter head(nullptr);
  InterpreterBase interpreter(&head);
  TextFXBase textFX(&interpreter);
  PreParserBase preParser(&textFX);
  QuestionCounter tail(&preParser);
  EXPECT_FALSE(interpreter.IsAlpha('a'));  // the tail says no to everything
  EXPECT_EQ(tail.asked, 1);
  // Word queries pass the interpreter and TextFX, but the pre-parser keeps
  // the base answer.
  EXPECT_EQ(interpreter.CountAnalyses("Haus", 4), 0);
  EXPECT_EQ(preParser.CountAnalyses("Haus", 4), 0);
  EXPECT_EQ(textFX.CountAnalyses("Haus", 4), 0);
  EXPECT_EQ(preParser.Next()->CountAnalyses("Haus", 4), 7);

  PreParserBase alone(nullptr);
  EXPECT_TRUE(alone.IsAlpha(0xDF));
  EXPECT_EQ(alone.CountAnalyses("Haus", 4), 0);
}

TEST(UpstreamTextModules, SelectVoiceByNameTravelsUpstream) {
  QuestionCounter head(nullptr);
  InterpreterBase interpreter(&head);
  TextFXBase textFX(&interpreter);
  PreParserBase preParser(&textFX);
  EXPECT_EQ(preParser.SelectVoiceByName("Anna", 0, 0, 0), 5);
  EXPECT_EQ(head.lastName, "Anna");
  // Without anyone upstream the question ends with 0.
  InterpreterBase first(nullptr);
  EXPECT_EQ(first.SelectVoiceByName("Anna", 0, 0, 0), 0);
}

TEST(ModuleLinks, DestroyingAModuleUnlinksIt) {
  QuestionCounter head(nullptr);
  auto* middle = new InterpreterBase(&head);
  QuestionCounter tail(middle);
  EXPECT_EQ(head.Next(), middle);
  EXPECT_EQ(tail.Prev(), middle);
  delete middle;
  EXPECT_EQ(head.Next(), nullptr);
  EXPECT_EQ(tail.Prev(), nullptr);
}

// A wave device for the tests: accepts only what it is told to.
struct FakeWaveDevice {
  static inline uint32_t onlyRate = 0;
  static inline uint16_t onlyBits = 0;
  static inline uint16_t onlyChannels = 0;
  static bool Accepts(uint32_t rate, uint16_t bits, uint16_t channels) {
    return rate == onlyRate && bits == onlyBits && channels == onlyChannels;
  }
  static bool AcceptsNothing(uint32_t, uint16_t, uint16_t) { return false; }
};

class AudioFormatTest : public ChainTest {
 protected:
  void TearDown() override { platform::ReplaceWaveFormatTest(nullptr); }

  rec::Format LastFormatSent() {
    rec::Format format;
    EXPECT_FALSE(delivery_.streams.empty());
    if (delivery_.streams.empty()) return format;
    // Every call through the chain ends with a MsgFinish call, which leaves
    // AudioFXBase as its unit without the record and a MsgFinish unit.
    EXPECT_GE(delivery_.streams.size(), 3u);
    if (delivery_.streams.size() < 3) return format;
    const auto& units = delivery_.streams[delivery_.streams.size() - 3];
    UnitReader unit(units.data(), units.size());
    Record r;
    EXPECT_TRUE(unit.FirstRecord(r));
    EXPECT_EQ(r.kind, rec::AudioFormat);
    EXPECT_EQ(unit.DataLength(), 0u);
    rec::ReadAudioFormat(r, format);
    return format;
  }
};

TEST_F(AudioFormatTest, ChoosesForcedTestedOrTheFirstAcceptedFormat) {
  struct Case {
    const char* name;
    platform::WaveFormatTest device;
    uint32_t onlyRate;
    uint16_t onlyBits, onlyChannels;
    uint32_t rate;
    uint8_t bits, channels;
    int force;
    uint32_t sentRate;
    uint8_t sentBits, sentChannels;
    int result;
  };
  const Case cases[] = {
      {"no device: every format", nullptr, 0, 0, 0, 0, 0, 0, 0, 44100, 16, 2, 1},
      {"forced, device refuses it", &FakeWaveDevice::Accepts, 11025, 8, 1, 22050, 16, 1, 1, 22050, 16, 1, 1},
      {"not forced: falls back to the list", &FakeWaveDevice::Accepts, 11025, 8, 1, 22050, 16, 1, 0, 11025, 8, 1, 1},
      {"requested and accepted", &FakeWaveDevice::Accepts, 22050, 16, 1, 22050, 16, 1, 0, 22050, 16, 1, 1},
      {"first of the list", &FakeWaveDevice::Accepts, 22050, 8, 2, 0, 0, 0, 0, 22050, 8, 2, 1},
      {"incomplete request with force", &FakeWaveDevice::Accepts, 44100, 16, 1, 8000, 0, 1, 1, 44100, 16, 1, 1},
      {"device accepts nothing", &FakeWaveDevice::AcceptsNothing, 0, 0, 0, 0, 0, 0, 0, 44100, 16, 2, 0},
  };
  for (const Case& c : cases) {
    FakeWaveDevice::onlyRate = c.onlyRate;
    FakeWaveDevice::onlyBits = c.onlyBits;
    FakeWaveDevice::onlyChannels = c.onlyChannels;
    platform::ReplaceWaveFormatTest(c.device);
    EXPECT_EQ(engine_.SetAudioFormat(c.rate, c.bits, c.channels, c.force), c.result) << c.name;
    rec::Format sent = LastFormatSent();
    EXPECT_EQ(sent.sampleRate, c.sentRate) << c.name;
    EXPECT_EQ(sent.bitsPerSample, c.sentBits) << c.name;
    EXPECT_EQ(sent.channels, c.sentChannels) << c.name;
    EXPECT_EQ(engine_.CurrentAudioFormat().sampleRate, c.sentRate) << c.name;
  }
}

TEST_F(AudioFormatTest, AbortedEngineDropsTheFormatUnit) {
  engine_.Abort();
  EXPECT_EQ(engine_.SetAudioFormat(0, 0, 0, 0), 0);
  EXPECT_TRUE(delivery_.streams.empty());
}

}  // namespace
}  // namespace snv
