/*
 * Runs Speak and GetOutputFormat on the engine's COM object and checks both what reaches the
 * synthesis engine and what the site is asked. A test builds a fragment list, speaks it, then
 * compares the unit descriptions recorded by ScriptedEngine with literal text. A successful Speak
 * is expected to yield two streams, one for settings and one for the text, so units[0] and
 * units[1] are those two. Settings already sent are remembered by the engine object, so tests that
 * need them sent again create a new one.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/com/TaskMemory.h"
#include "tests/sapi/EngineFixture.h"

namespace snv::test {
namespace {

using Lines = std::vector<std::string>;

// The records of the first MsgBookMark of a stream, as bytes.
std::string FirstBookmarkName(const std::string& stream) {
  UnitReader reader(reinterpret_cast<const uint8_t*>(stream.data()), stream.size());
  for (bool more = !reader.Empty(); more; more = reader.NextUnit()) {
    Record r;
    for (bool has = reader.FirstRecord(r); has; has = reader.NextRecord(r)) {
      rec::BookMark mark;
      if (r.kind == rec::MsgBookMark && rec::ReadBookMark(r, mark))
        return std::string(reinterpret_cast<const char*>(mark.name), mark.size);
    }
  }
  // An empty result means that no bookmark could be read, or that its name has no bytes.
  return {};
}

class SpeakTest : public EngineFixture {
 protected:
  // Speaks the list on a new engine object, which has sent no settings yet;
  // returns the units its engine received.
  std::vector<Lines> SpeakFresh(FragmentList& list) {
    ScriptedEngine* scripted = nullptr;
    ISpTTSEngine* tts = CreateEngine(scripted);
    if (tts == nullptr) return {};
    // EXPECT is used because the ASSERT macros return without a value and do not compile in a
    // function that returns one.
    EXPECT_EQ(SpeakOn(tts, list), S_OK);
    // The units are copied out before Release, since the scripted engine may not outlive the
    // object it belongs to.
    std::vector<Lines> units = scripted->SpeakUnits();
    tts->Release();
    return units;
  }
};

TEST_F(SpeakTest, FirstSpeakSendsTheSettingsStreamThenTheTextStream) {
  FragmentList list;
  list.Speak(u"Hallo");
  ASSERT_EQ(Speak(list), S_OK);
  auto units = scripted_->SpeakUnits();
  ASSERT_EQ(units.size(), 2u);
  // The settings stream has no language record and refers to an empty text; the text stream
  // repeats the three values after the language, 1031 (0x407, German).
  EXPECT_EQ(units[0], Lines{"VMVolume(0,100) VMSpeed(0,100) VMPitch(0,50) text:"});
  EXPECT_EQ(units[1],
            Lines{"SysLanguage(1031) VMVolume(0,100) VMSpeed(0,100) VMPitch(0,50) MsgSentence(0,5) text:Hallo"});
}

TEST_F(SpeakTest, BookmarkOnlyListStillSendsOneTextUnit) {
  FragmentList list;
  list.Add(SPVA_Bookmark, u"m1");
  ASSERT_EQ(Speak(list), S_OK);
  auto units = scripted_->SpeakUnits();
  ASSERT_EQ(units.size(), 2u);
  // With nothing to speak, no volume, speed or pitch is sent, yet the settings stream still goes
  // out with one empty unit.
  EXPECT_EQ(units[0], Lines{"text:"});
  EXPECT_EQ(units[1], Lines{"MsgBookMark(6) data:0"});
  // The name is stored as little-endian UTF-16 with its terminator: two characters and a zero make
  // 3 * 2 = 6 bytes. In the literal, \000 takes three octal digits, so the 1 after it is a
  // character.
  EXPECT_EQ(FirstBookmarkName(scripted_->SpeakStreams()[1]), std::string("m\0001\0\0\0", 6));
}

TEST_F(SpeakTest, UnchangedSettingsAreSentOnlyOnce) {
  FragmentList list;
  list.Speak(u"Hallo");
  ASSERT_EQ(Speak(list), S_OK);
  ASSERT_EQ(Speak(list), S_OK);
  auto units = scripted_->SpeakUnits();
  ASSERT_EQ(units.size(), 4u);
  // The second Speak still sends two streams, but volume, speed and pitch are absent from both;
  // the language is repeated with the text.
  EXPECT_EQ(units[2], Lines{"text:"});
  EXPECT_EQ(units[3], Lines{"SysLanguage(1031) MsgSentence(0,5) text:Hallo"});
}

TEST_F(SpeakTest, RateAndPitchAdjustmentsBecomeSpeedAndPitchValues) {
  struct Case {
    LONG fragmentRate, siteRate, middlePitch;
    int speed, pitch;
  };
  // The speeds fit (10 + a) squared, where a is half the sum of both rates, rounded down: 3 + 0
  // gives a = 1 and 121, -3 + 0 gives a = -2 and 64. Opposite rates cancel out to 100. The pitches
  // fit 50 + 5 * middle, so 2 gives 60 and -4 gives 30.
  const Case cases[] = {
      {-10, -10, -10, 0, 0}, {10, 10, 10, 400, 100}, {0, 0, 0, 100, 50},
      {-10, 10, 0, 100, 50}, {3, 0, 2, 121, 60},    {-3, 0, -4, 64, 30},
  };
  for (const Case& c : cases) {
    site_.rate = c.siteRate;
    FragmentList list;
    SPVTEXTFRAG& fragment = list.Speak(u"ja");
    fragment.State.RateAdj = c.fragmentRate;
    fragment.State.PitchAdj.MiddleAdj = c.middlePitch;
    // With language 0 no SysLanguage record is expected in the text unit.
    fragment.State.LangID = 0;
    // A new engine object for each case makes sure the values are sent even when they equal those
    // of the case before.
    auto units = SpeakFresh(list);
    ASSERT_EQ(units.size(), 2u);
    std::string settings = "VMVolume(0,100) VMSpeed(0," + std::to_string(c.speed) + ") VMPitch(0," +
                           std::to_string(c.pitch) + ") ";
    EXPECT_EQ(units[0], Lines{settings + "text:"}) << c.fragmentRate << "/" << c.siteRate;
    EXPECT_EQ(units[1], Lines{settings + "MsgSentence(0,2) text:ja"});
  }
}

TEST_F(SpeakTest, PartOfSpeechAppendsItsMarkerAfterTrailingSpaces) {
  struct Case {
    std::u16string text;
    int partOfSpeech;
    std::string converted;
  };
  // With a part of speech, trailing spaces are dropped before the marker, but a text of spaces
  // alone keeps one. The value 0x6000 drops the spaces and adds no marker, while SPPS_NotOverriden
  // and SPPS_Unknown leave the text as it is. The literal after \xDF is split because the
  // following e would be read as another hex digit.
  const Case cases[] = {
      {u"Haus  ", SPPS_Noun, "Haus_\\$NNAL\\"},     {u"   ", SPPS_Noun, " _\\$NNAL\\"},
      {u"geht", SPPS_Verb, "geht_\\$VVAL\\"},       {u"gut ", SPPS_Modifier, "gut_\\$ADJF\\"},
      {u"in", SPPS_Function, "in_\\$APPR\\"},       {u"ach", SPPS_Interjection, "ach_\\$INTJ\\"},
      {u"x ", 0x6000, "x"},                         {u"Haus ", SPPS_NotOverriden, "Haus "},
      {u"Haus ", SPPS_Unknown, "Haus "},            {u"Stra\u00DFe \u20AC", SPPS_Unknown, "Stra\xDF" "e \x80"},
  };
  FragmentList list;
  for (const Case& c : cases) {
    list.Speak(c.text).State.ePartOfSpeech = static_cast<SPPARTOFSPEECH>(c.partOfSpeech);
  }
  ASSERT_EQ(Speak(list), S_OK);
  auto units = scripted_->SpeakUnits();
  ASSERT_EQ(units.size(), 2u);
  Lines text = units[1];
  ASSERT_EQ(text.size(), std::size(cases));
  for (size_t i = 0; i < text.size(); ++i) {
    // The length in MsgSentence counts the characters of the original fragment, not the converted
    // text: "Haus" with two spaces gives 6 although the marker makes the text longer.
    std::string expected = "MsgSentence(0," + std::to_string(cases[i].text.size()) + ") text:" + cases[i].converted;
    // Just the end is compared, because the first unit also carries the settings records in front.
    EXPECT_TRUE(text[i].ends_with(expected)) << text[i] << " / " << expected;
  }
}

TEST_F(SpeakTest, OtherActionsBecomeRecordsOfThePendingUnit) {
  FragmentList list;
  list.Add(SPVA_Silence).State.SilenceMSecs = 250;
  // The list ends with a zero. MsgPhon holds one byte, so 0x121 is sent as 0x21 = 33, and 0x35 as
  // 53.
  static SPPHONEID phonemes[] = {0x121, 0x35, 0};
  list.Add(SPVA_Pronounce).State.pPhoneIds = phonemes;
  list.Add(SPVA_SpellOut);
  list.Speak(u"ABC", 7);
  list.Add(SPVA_Section);
  list.Add(SPVA_Silence).State.SilenceMSecs = 100;
  ASSERT_EQ(Speak(list), S_OK);
  auto units = scripted_->SpeakUnits();
  ASSERT_EQ(units.size(), 2u);
  // Silence, phonemes and spell-out wait as records until a text arrives and then share its unit.
  // The section adds a unit without text, and the last silence, with no text to follow, is sent in
  // a unit of its own at the end. A spell-out fragment without text is not switched back after
  // ABC.
  EXPECT_EQ(units[1],
            (Lines{"AudioSilence(250) MsgPhon(33) MsgPhon(53) SpellOut(1) SysLanguage(1031) VMVolume(0,100) "
                   "VMSpeed(0,100) VMPitch(0,50) MsgSentence(7,3) text:ABC",
                   "data:0", "AudioSilence(100) data:0"}));
}

// SAPI's spell-out fragment carries its text: only that text is spelled,
// the mode is switched back for the text after it (in the next unit).
TEST_F(SpeakTest, SpellOutFragmentSpellsItsOwnTextOnly) {
  FragmentList list;
  list.Add(SPVA_SpellOut, u"ABC", 3);
  list.Speak(u"weiter", 7);
  list.Add(SPVA_SpellOut, u"XY", 14);
  ASSERT_EQ(Speak(list), S_OK);
  auto units = scripted_->SpeakUnits();
  ASSERT_EQ(units.size(), 2u);
  // SpellOut(1) is expected both to switch the mode on and to switch it back, so it works as a
  // toggle: on for ABC, off for weiter, on for XY, off in a last unit without text. Volume, speed
  // and pitch appear once, as they do not change between the fragments.
  EXPECT_EQ(units[1], (Lines{"SpellOut(1) SysLanguage(1031) VMVolume(0,100) VMSpeed(0,100) VMPitch(0,50) "
                             "MsgSentence(3,3) text:ABC",
                             "SpellOut(1) SysLanguage(1031) MsgSentence(7,6) text:weiter",
                             "SpellOut(1) SysLanguage(1031) MsgSentence(14,2) text:XY", "SpellOut(1) data:0"}));
}

TEST_F(SpeakTest, LongBookmarkKeepsItsFirst255Characters) {
  std::u16string name;
  for (int i = 0; i < 300; ++i) name.push_back(static_cast<char16_t>(u'A' + i % 26));
  FragmentList list;
  list.Add(SPVA_Bookmark, name);
  ASSERT_EQ(Speak(list), S_OK);
  auto units = scripted_->SpeakUnits();
  ASSERT_EQ(units.size(), 2u);
  std::string stored = FirstBookmarkName(scripted_->SpeakStreams()[1]);
  // 255 characters and a terminator, at two bytes each, make 256 * 2 = 512 bytes.
  ASSERT_EQ(stored.size(), 512u);
  std::u16string kept(255, u'\0');
  // The 510 bytes are the 255 kept characters without the terminator, which is checked separately
  // below.
  std::memcpy(kept.data(), stored.data(), 510);
  EXPECT_EQ(kept, name.substr(0, 255));
  EXPECT_EQ(stored.substr(510), std::string(2, '\0'));
}

TEST_F(SpeakTest, OnlyTheAbortBitOfTheSitesActionsStopsSpeaking) {
  struct Case {
    DWORD actions;
    size_t streams;
  };
  // Skip, rate and volume bits leave both streams in place. Once the abort bit is set, alone or
  // with others, not even the settings stream is sent.
  const Case cases[] = {
      {SPVES_CONTINUE, 2},
      {SPVES_SKIP | SPVES_RATE | SPVES_VOLUME, 2},
      {SPVES_ABORT, 0},
      {SPVES_ABORT | SPVES_SKIP, 0},
  };
  for (const Case& c : cases) {
    site_.actions = c.actions;
    FragmentList list;
    list.Speak(u"Hallo");
    EXPECT_EQ(SpeakFresh(list).size(), c.streams) << c.actions;
  }
  // The site is shared by all four cases, so its log covers every Speak of the loop.
  for (const std::string& call : site_.Calls()) EXPECT_NE(call, "Write");
}

TEST_F(SpeakTest, PurgeFlagReturnsWithoutCallingTheSite) {
  FragmentList list;
  list.Speak(u"Hallo");
  // The flag ends the call with success before any fragment is looked at: no site call and no
  // stream.
  EXPECT_EQ(Speak(list, SPF_PURGEBEFORESPEAK), S_OK);
  EXPECT_TRUE(site_.Calls().empty());
  EXPECT_TRUE(scripted_->SpeakUnits().empty());
}

TEST_F(SpeakTest, MissingFragmentListOrSiteIsAnInvalidArgument) {
  FragmentList empty;
  EXPECT_EQ(Speak(empty), E_INVALIDARG);
  FragmentList list;
  list.Speak(u"Hallo");
  // Called on the engine object directly, so that null can be passed as the site, the last
  // argument.
  EXPECT_EQ(tts_->Speak(0, SPDFID_WaveFormatEx, nullptr, list.First(), nullptr), E_INVALIDARG);
  EXPECT_TRUE(site_.Calls().empty());
  EXPECT_TRUE(scripted_->SpeakUnits().empty());
}

TEST_F(SpeakTest, OutputFormatFollowsTheWaveOutputAndIsAnnouncedOnce) {
  struct Case {
    bool stereoAccepted;
    WORD channels;
  };
  for (const Case& c : {Case{true, 2}, Case{false, 1}}) {
    // The wave output test is replaced before the engine is created, so creation and the later
    // format queries get the same answer. The unary plus turns each lambda into a plain function
    // pointer, giving both branches of the conditional one type.
    platform::ReplaceWaveFormatTest(c.stereoAccepted ? +[](uint32_t, uint16_t, uint16_t) { return true; }
                                                     : +[](uint32_t, uint16_t, uint16_t channels) {
                                                         return channels == 1;
                                                       });
    ScriptedEngine* scripted = nullptr;
    ISpTTSEngine* tts = CreateEngine(scripted);
    ASSERT_NE(tts, nullptr);
    GUID format{};
    WAVEFORMATEX* wave = nullptr;
    // The second call must return the same format without announcing it again.
    for (int call = 0; call < 2; ++call) {
      ASSERT_EQ(tts->GetOutputFormat(&SPDFID_WaveFormatEx, nullptr, &format, &wave), S_OK);
      EXPECT_TRUE(IsEqualGUID(format, SPDFID_WaveFormatEx));
      ASSERT_NE(wave, nullptr);
      EXPECT_EQ(wave->wFormatTag, WAVE_FORMAT_PCM);
      EXPECT_EQ(wave->nSamplesPerSec, 44100u);
      EXPECT_EQ(wave->wBitsPerSample, 16);
      EXPECT_EQ(wave->nChannels, c.channels);
      EXPECT_EQ(wave->nBlockAlign, 2 * c.channels);
      // The caller owns the returned block, and each call allocates a new one.
      platform::TaskMemFree(wave);
    }
    std::vector<std::string> announced;
    for (const std::string& s : scripted->received) {
      if (ScriptedEngine::IsFormatAnnouncement(s)) announced.push_back(s);
    }
    // One from initialisation, one from the first GetOutputFormat.
    ASSERT_EQ(announced.size(), 2u);
    // The announcement caused by GetOutputFormat is decoded to show that the engine was told the
    // same format the caller got.
    UnitReader unit(reinterpret_cast<const uint8_t*>(announced[1].data()), announced[1].size());
    Record record;
    rec::Format told;
    ASSERT_TRUE(unit.FirstRecord(record));
    ASSERT_TRUE(rec::ReadAudioFormat(record, told));
    EXPECT_EQ(told.sampleRate, 44100u);
    EXPECT_EQ(told.bitsPerSample, 16);
    EXPECT_EQ(told.channels, c.channels);
    EXPECT_EQ(unit.DataLength(), 0u);
    // Leaving out either output, the format id or the wave pointer, is refused.
    EXPECT_EQ(tts->GetOutputFormat(nullptr, nullptr, nullptr, &wave), E_INVALIDARG);
    EXPECT_EQ(tts->GetOutputFormat(nullptr, nullptr, &format, nullptr), E_INVALIDARG);
    tts->Release();
  }
}

}  // namespace
}  // namespace snv::test
