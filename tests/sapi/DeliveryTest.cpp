/*
 * Runs Speak on an engine whose chain output is scripted and checks what reaches the site: audio
 * bytes, events with their offsets and values, and the effect of an abort. A test lists output
 * units, SpeakWith stores them in the scripted engine and speaks one word, and the writes and
 * events recorded by site_ are compared afterwards. One test sets no script, so its text goes
 * through the whole chain.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/framework/Trace.h"
#include "tests/sapi/EngineFixture.h"

namespace snv::test {
namespace {

// Byte i is (i * 31 + seed) mod 256: seed 1 gives 1, 32, 63 and so on. Two seeds that differ
// modulo 256 differ at each index, so audio from the wrong unit shows up in a comparison.
std::string Audio(size_t n, int seed) {
  std::string bytes(n, '\0');
  for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<char>((i * 31 + static_cast<size_t>(seed)) & 0xFF);
  return bytes;
}

// The terminating zero is copied along, which is why one is added to the size: u"m" gives 4 bytes,
// the length passed with it below.
std::string WideBytes(const std::u16string& text) {
  std::string bytes((text.size() + 1) * 2, '\0');
  std::memcpy(bytes.data(), text.c_str(), bytes.size());
  return bytes;
}

class DeliveryTest : public EngineFixture {
 protected:
  // Speaks one word with the given chain output.
  HRESULT SpeakWith(std::vector<std::string> script) {
    scripted_->script = std::move(script);
    FragmentList list;
    list.Speak(u"Wort");
    return Speak(list);
  }
};

TEST_F(DeliveryTest, EventsCarryTheAudioBytesWrittenBeforeThem) {
  std::string first = Audio(1000, 1), second = Audio(500, 2);
  ASSERT_EQ(SpeakWith({OutputUnit({WordRecord(0, 5)}, first),
             OutputUnit({WordRecord(6, 4), BookMarkRecord(WideBytes(u"m").data(), 4)}, second),
             OutputUnit({WordRecord(11, 1)}, "")}), S_OK);
  struct Expected {
    WORD id;
    ULONGLONG offset;
    WPARAM wParam;
    LPARAM lParam;
  };
  // Records of a unit count from the audio of the units before it: the second unit's are at 1000,
  // the third's at 1000 + 500 = 1500. WordRecord(6, 4) arrives as length 4 in wParam and position
  // 6 in lParam.
  const Expected expected[] = {{SPEI_WORD_BOUNDARY, 0, 5, 0},
                               {SPEI_WORD_BOUNDARY, 1000, 4, 6},
                               {SPEI_TTS_BOOKMARK, 1000, 1, 0},
                               {SPEI_WORD_BOUNDARY, 1500, 1, 11}};
  auto events = site_.Events();
  ASSERT_EQ(events.size(), std::size(expected));
  for (size_t i = 0; i < events.size(); ++i) {
    EXPECT_EQ(events[i].id, expected[i].id) << i;
    EXPECT_EQ(events[i].audioOffset, expected[i].offset) << i;
    EXPECT_EQ(events[i].wParam, expected[i].wParam) << i;
    EXPECT_EQ(events[i].streamNumber, 0u);
    // A bookmark's lParam is a pointer to its name, so it has no fixed value to compare; its type
    // and text are checked below.
    if (events[i].id != SPEI_TTS_BOOKMARK) {
      EXPECT_EQ(events[i].lParam, expected[i].lParam) << i;
    }
  }
  EXPECT_EQ(events[2].lParamType, SPET_LPARAM_IS_STRING);
  EXPECT_EQ(events[2].text, u"m");
  EXPECT_EQ(site_.Audio(), first + second);
}

TEST_F(DeliveryTest, TraceTellsWhatASpeakDelivered) {
  TraceStartInMemory(TraceLevelUnits, TraceSpeak);
  ASSERT_EQ(SpeakWith({OutputUnit({}, Audio(1000, 3)), OutputUnit({}, Audio(24, 4))}), S_OK);
  std::string trace = TraceTake();
  TraceStop();
  EXPECT_NE(trace.find("Speak (Flags 00000000, Result 00000000, Audio 1024 bytes)\n"), std::string::npos) << trace;
}

TEST_F(DeliveryTest, BookmarkNamesReachTheSiteAsUtf16) {
  struct Case {
    std::string stored;  // the record's name bytes
    std::u16string name;
  };
  // Names are stored as UTF-16 or as 8-bit text. The two bytes of "a\0" have to read as an 8-bit a
  // with its terminator, and a lone zero byte still gives an event, with an empty name.
  const Case cases[] = {
      {WideBytes(u"Zeit"), u"Zeit"},
      {WideBytes(u"\u00C4nderung"), u"\u00C4nderung"},
      {std::string("Marke\xE4\0", 7), u"Marke\u00E4"},  // 8-bit, from the text's mark tag
      {std::string("a\0", 2), u"a"},
      {std::string("\0", 1), u""},
      {std::string("abc", 3), u"abc"},  // without its zero
  };
  std::vector<std::string> script;
  for (const Case& c : cases) {
    script.push_back(OutputUnit({BookMarkRecord(c.stored.data(), static_cast<uint32_t>(c.stored.size()))}, ""));
  }
  script.push_back(OutputUnit({BookMarkRecord("", 0)}, ""));  // no name: no event
  ASSERT_EQ(SpeakWith(script), S_OK);
  auto events = site_.Events();
  ASSERT_EQ(events.size(), std::size(cases));
  for (size_t i = 0; i < events.size(); ++i) {
    EXPECT_EQ(events[i].id, SPEI_TTS_BOOKMARK);
    EXPECT_EQ(events[i].lParamType, SPET_LPARAM_IS_STRING);
    EXPECT_EQ(events[i].text, cases[i].name) << i;
    EXPECT_EQ(events[i].wParam, cases[i].name.size()) << i;
  }
}

std::string VisemeRecord(uint8_t viseme) {
  uint8_t payload[5] = {0, 0, 0, 0, viseme};
  return rec::Encode(rec::MsgViseme, payload, sizeof payload);
}

TEST_F(DeliveryTest, PhonemeAndVisemeEventsCarryTheirValueAndThePreviousOne) {
  ASSERT_EQ(SpeakWith({OutputUnit({PhonRecord(0x21), VisemeRecord(4), PhonRecord(0x35)}, ""),
                       OutputUnit({VisemeRecord(7), PhonRecord(0x40)}, "")}),
            S_OK);
  struct Expected {
    WORD id;
    WPARAM value;
    LPARAM previous;
    bool first;
  };
  const Expected expected[] = {
      {SPEI_PHONEME, 0x21, 0, true},     {SPEI_VISEME, 4, 0, true},      {SPEI_PHONEME, 0x35, 0x21, false},
      {SPEI_VISEME, 7, 4, false},        {SPEI_PHONEME, 0x40, 0x35, false},
  };
  auto events = site_.Events();
  ASSERT_EQ(events.size(), std::size(expected));
  for (size_t i = 0; i < events.size(); ++i) {
    EXPECT_EQ(events[i].id, expected[i].id) << i;
    // The low 16 bits of wParam hold the value, the high ones the duration. Phonemes and visemes
    // keep separate predecessors: 0x35 follows 0x21 although viseme 4 lies between them.
    EXPECT_EQ(events[i].wParam & 0xFFFF, expected[i].value) << i;
    EXPECT_EQ(events[i].lParam, expected[i].previous) << i;
    // The first of a Speak has no predecessor to measure from.
    if (expected[i].first) {
      EXPECT_EQ(events[i].wParam >> 16, 10u) << i;
    }
  }
}

TEST_F(DeliveryTest, ADataPartLargerThanTheRingArrivesWhole) {
  std::string audio = Audio(5 * 1024 * 1024 + 4, 7);
  ASSERT_EQ(SpeakWith({OutputUnit({WordRecord(0, 4)}, audio), OutputUnit({WordRecord(5, 3)}, "")}), S_OK);
  EXPECT_EQ(site_.Audio(), audio);
  EXPECT_GT(site_.Writes().size(), 2u);
  auto events = site_.Events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[1].audioOffset, audio.size());
}

TEST_F(DeliveryTest, SiteAbortDuringALongTextStopsTheChainAndTheWrites) {
  site_.abortAfterBytes = 256 * 1024;
  std::vector<std::string> script;
  // 200 units of 64 KiB make 12.5 MiB, far beyond the abort limit of 256 KiB, which equals four of
  // them.
  for (int i = 0; i < 200; ++i) script.push_back(OutputUnit({WordRecord(i, 1)}, Audio(64 * 1024, i)));
  // The aborted chain refuses the rest of the text.
  EXPECT_EQ(SpeakWith(script), S_FALSE);
  EXPECT_LT(scripted_->scriptSent, 200);
  EXPECT_EQ(site_.WritesAfterAbort(), 0);
  EXPECT_LT(site_.Audio().size(), 200u * 64 * 1024);
  // The next Speak starts afresh: the engine is reset and the ring empty.
  site_.abortAfterBytes = UINT64_MAX;
  // The site keeps the audio of both Speaks, so only the part after the first is compared; bytes
  // left in the ring would come ahead of the new ones.
  size_t before = site_.Audio().size();
  EXPECT_EQ(SpeakWith({OutputUnit({}, Audio(100, 9))}), S_OK);
  EXPECT_EQ(site_.Audio().substr(before), Audio(100, 9));
}

TEST_F(DeliveryTest, TextReachesTheSiteAsEventsButNeverAsSound) {
  // Through the whole chain: until segments are rendered, the text unit's
  // DATA (a text reference) must not be written as audio.
  FragmentList list;
  list.Speak(u"Guten Tag");
  list.Add(SPVA_Bookmark, u"Ende");
  ASSERT_EQ(Speak(list), S_OK);
  EXPECT_TRUE(site_.Writes().empty());
  bool bookmark = false;
  for (const SiteEvent& e : site_.Events()) bookmark |= e.id == SPEI_TTS_BOOKMARK && e.text == u"Ende";
  EXPECT_TRUE(bookmark);
}

}  // namespace
}  // namespace snv::test
