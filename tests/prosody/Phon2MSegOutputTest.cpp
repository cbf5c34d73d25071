/*
 * Feeds utterances through a module that turns phones into microsegments and compares what reaches
 * the module after it. An Utterance builds the input units, Process converts them with the models
 * loaded from font chunks, and the Receiver keeps the output, which Describe turns into one line
 * of text per unit. Further tests cover empty input, a failing receiver, two calls in a row and
 * the trace, where DumpData writes records as text. Tracing is state outside the module, so the
 * tests that use it start it, take the text and stop it again.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/framework/Trace.h"
#include "engine/prosody/Phon2MSegBase.h"
#include "tests/prosody/CaseName.h"
#include "tests/prosody/Phon2MSegFixture.h"
#include "tests/prosody/Utterance.h"

// What Phon2MSegBase sends for the words it is given: one unit per phone
// with microsegments, the word's records with its first, its phrase ends
// with the phone that closes it, a silence after an IP end, and units
// without microsegments as they came.

namespace snv {
namespace {

using namespace phon2msegtest;
using prosodytest::CaseName;
using prosodytest::Utterance;

const std::string Pool = PoolChunk(PoolKey);
// The ends expected on the last phone of an utterance that names none itself. The module adds them
// along with the microsegments: without a pool the last word goes out with no such records.
const char* const PhraseEnd = "PCIP (Info 00000000), PCAP (Info 00000000), PCRP (Info 00000000)";
// The input gives an IP end alone; the module completes it with the AP and RP ends, whose Info is
// 0.
const char* const IPEnd7 = "PCIP (Info 00000007), PCAP (Info 00000000), PCRP (Info 00000000)";

// The segments bring their own leading space, so the result has the form Describe gives: records,
// a space, the bar, then the microsegments. A unit without records therefore starts with a space
// and the bar.
std::string Ends(const char* records, const char* segments) { return std::string(records) + " |" + segments; }

struct OutputCase {
  std::string name;
  std::string fonts;  // chunks loaded in this order
  // A function, so that each run builds its utterance anew; lambdas without captures convert to
  // it.
  Utterance (*words)();
  std::vector<std::string> expected;  // one line per unit sent (Describe)
};

void PrintTo(const OutputCase& c, std::ostream* out) { *out << c.name; }

class Phon2MSegOutput : public ::testing::TestWithParam<OutputCase> {};

TEST_P(Phon2MSegOutput, SendsOneUnitPerPhoneWithMicrosegments) {
  const OutputCase& c = GetParam();
  Phon2MSegBase module(nullptr);
  Receiver next(&module);
  // Stops at the first chunk that is not accepted, since the expected lines would mean nothing
  // with a model absent.
  for (int result : Offer(module, c.fonts)) ASSERT_EQ(result, 1);
  Utterance u = c.words();
  const Stream& units = u.Units();
  ASSERT_EQ(module.Process(units.Data(), units.Length()), 1);
  // The whole utterance has to arrive in a single send, however many units it became.
  ASSERT_EQ(next.calls, 1);
  EXPECT_EQ(Describe(next.received), c.expected);
}

// The pool has the halves of t-a and a-t, each taking half of its phone;
// without a duration model the weights stand as durations (50 = 5.0 ms).
INSTANTIATE_TEST_SUITE_P(
    Cases, Phon2MSegOutput,
    ::testing::Values(
        OutputCase{"TwoWordsWithAnIPEndAfterTheFirst",
                   Pool,
                   [] {
                     // Four phones give four units. The IP end separates the first word's a from
                     // the next t, so a gets t[a] but no [a]t, and the silence of 125 goes on the
                     // unit that follows the end.
                     Utterance u;
                     u.Word("t a").IP(7).Word("t a");
                     return u;
                   },
                   {" | [t]a d=5.0ms", Ends(IPEnd7, " t[a] d=5.0ms"),
                    "AudioSilence (Time 125) | [t]a d=5.0ms", Ends(PhraseEnd, " t[a] d=5.0ms")}},
        OutputCase{"AnAPEndAfterTheFirstWordGivesNoSilence",
                   Pool,
                   [] {
                     // The AP end also keeps a and the next t from being joined, but the second
                     // word starts without a silence record. The AP end is completed with an RP
                     // end and gets no IP end.
                     Utterance u;
                     u.Word("t a").AP(3).Word("t a");
                     return u;
                   },
                   {" | [t]a d=5.0ms", "PCAP (Info 00000003), PCRP (Info 00000000) | t[a] d=5.0ms", " | [t]a d=5.0ms",
                    Ends(PhraseEnd, " t[a] d=5.0ms")}},
        OutputCase{"AWordWhosePhonesGetNoMicrosegmentsPassesUnchanged",
                   Pool,
                   [] {
                     // The pool has nothing for n-a, so the second word keeps its phonemes and its
                     // own three ends with Info 5, 6 and 8. The first word is not the last, so its
                     // a gets no phrase end.
                     Utterance u;
                     u.Word("t a").Word("n a").IP(5).AP(6).RP(8);
                     return u;
                   },
                   {" | [t]a d=5.0ms", " | t[a] d=5.0ms",
                    "PCIP (Info 00000005), PCAP (Info 00000006), PCRP (Info 00000008) | phonemes na"}},
        OutputCase{"WithoutAPoolEveryUnitPassesUnchanged",
                   "",
                   [] {
                     // Both words go out whole, one unit each, and the IP end is neither completed
                     // nor followed by a silence.
                     Utterance u;
                     u.Word("t a").IP(7).Word("t a");
                     return u;
                   },
                   {"PCIP (Info 00000007) | phonemes ta", " | phonemes ta"}},
        OutputCase{"TheWordsOtherRecordsGoWithItsFirstPhone",
                   Pool,
                   [] {
                     // The middle phone has a neighbour on both sides and so carries two
                     // microsegments, t[a] and [a]t, in one unit. The accent and the tone stand on
                     // the first t and are not repeated on the other two.
                     Utterance u;
                     u.Word("t a t").Accent().Tone(HighAccent);
                     return u;
                   },
                   {"PCAccent (Info 00000000), VMTone (ToBI: 0x00a0 H*) | [t]a d=5.0ms", " | t[a] d=5.0ms [a]t d=5.0ms",
                    Ends(PhraseEnd, " a[t] d=5.0ms")}},
        OutputCase{"AUnitWithoutPhonemesBetweenWordsPassesUnchanged",
                   Pool,
                   [] {
                     // The unit in between does not part the words: a still gets [a]t and the next
                     // t gets a[t], as if they were adjacent. The unit itself keeps its place
                     // between them.
                     Utterance u;
                     u.Word("t a").Event().Word("t a");
                     return u;
                   },
                   {" | [t]a d=5.0ms", " | t[a] d=5.0ms [a]t d=5.0ms", " |", " | a[t] d=5.0ms [t]a d=5.0ms",
                    Ends(PhraseEnd, " t[a] d=5.0ms")}},
        OutputCase{"APauseWithMicrosegmentsTakesTheSilenceButNotASecondPhraseEnd",
                   PoolChunk(PausePoolKey, true),
                   [] {
                     // Four phones and a pause give five units. The pause's a[.] comes right after
                     // the IP end, so it takes the silence, and the t after it has none. The
                     // phrase end stays on the a before the pause.
                     Utterance u;
                     u.Word("t a").IP(7).Word("t a");
                     return u;
                   },
                   {" | [t]a d=5.0ms", Ends(IPEnd7, " t[a] d=5.0ms"),
                    "AudioSilence (Time 125) | a[.] d=5.0ms", " | [t]a d=5.0ms", Ends(PhraseEnd, " t[a] d=5.0ms")}},
        OutputCase{"TheCurrentDurationModelTimesThePhones",
                   Pool + DurationChunk(DurationKey, 600, 1000),
                   [] {
                     // Durations count tenths of a millisecond, so 600 and 1000 become 60.0 and
                     // 100.0 ms. Each phone has a single microsegment here, which takes the
                     // phone's whole time.
                     Utterance u;
                     u.Word("t a");
                     return u;
                   },
                   {" | [t]a d=60.0ms", Ends(PhraseEnd, " t[a] d=100.0ms")}},
        OutputCase{"APoolsOwnDurationModelWinsOverTheCurrentOne",
                   PoolChunk(PoolKey, false, DurationChunk(OwnDurationKey, 300, 500)) +
                       DurationChunk(DurationKey, 600, 1000),
                   [] {
                     // The pool's 300 and 500 give 30.0 and 50.0 ms; 60.0 and 100.0 ms would mean
                     // that the list's model was used.
                     Utterance u;
                     u.Word("t a");
                     return u;
                   },
                   {" | [t]a d=30.0ms", Ends(PhraseEnd, " t[a] d=50.0ms")}},
        OutputCase{"TheToneModelPutsTheWordsTargetsOnItsMicrosegments",
                   Pool + ToneChunk(ToneKey, "H(40)"),
                   [] {
                     // The accent is on the second word, whose first microsegment is a[t]. The
                     // target lands there although the a belongs to the word before, and the first
                     // word's units stay without one.
                     Utterance u;
                     u.Word("t a").Word("t a").Tone(HighAccent);
                     return u;
                   },
                   {" | [t]a d=5.0ms", " | t[a] d=5.0ms [a]t d=5.0ms",
                    "VMTone (ToBI: 0x00a0 H*) | a[t] d=5.0ms tg1=H(40) [t]a d=5.0ms",
                    Ends(PhraseEnd, " t[a] d=5.0ms")}},
        OutputCase{"APoolsOwnToneModelWinsOverTheCurrentOne",
                   PoolChunk(PoolKey, false, ToneChunk(ToneKey, "L(-20)")) +
                       ToneChunk("{D0000020-0000-0000-0000-000000000004}", "H(40)"),
                   [] {
                     // Both models answer the same accent, so the target tells them apart: L(-20)
                     // is the pool's and H(40) the list's. With no phone before it, t has [t]a as
                     // its first microsegment.
                     Utterance u;
                     u.Word("t a").Tone(HighAccent);
                     return u;
                   },
                   {"VMTone (ToBI: 0x00a0 H*) | [t]a d=5.0ms tg1=L(-20)", Ends(PhraseEnd, " t[a] d=5.0ms")}}),
    CaseName());

TEST(Phon2MSegProcess, WithoutAPoolTheStreamGoesOnByteForByte) {
  Phon2MSegBase module(nullptr);
  Receiver next(&module);
  Utterance u;
  u.Word("t a").IP(7).Accent().Event().Word("n a").Tone(HighAccent);
  const Stream& units = u.Units();
  ASSERT_EQ(module.Process(units.Data(), units.Length()), 1);
  // Compares the bytes and not the text of Describe, so a difference that the text would not show
  // also counts.
  EXPECT_EQ(next.received, std::vector<uint8_t>(units.Data(), units.Data() + units.Length()));
}

TEST(Phon2MSegProcess, EmptyInputSendsNothing) {
  Phon2MSegBase module(nullptr);
  Receiver next(&module);
  Offer(module, Pool);
  // A null pointer with length 0 is valid input and counts as success; nothing is sent on for it.
  EXPECT_EQ(module.Process(nullptr, 0), 1);
  EXPECT_EQ(next.calls, 0);
}

TEST(Phon2MSegProcess, AFailingSendFailsTheCall) {
  Phon2MSegBase module(nullptr);
  Receiver next(&module);
  Offer(module, Pool);
  // Makes the receiver answer with failure, which Process has to hand back to its caller.
  next.processResult = 0;
  Utterance u;
  u.Word("t a");
  const Stream& units = u.Units();
  EXPECT_EQ(module.Process(units.Data(), units.Length()), 0);
}

// Each call starts afresh: the IP end of one sentence gives the next no
// silence, and the words of the last call leave nothing behind.
TEST(Phon2MSegProcess, EachCallStartsWithoutTheLastOnesBoundary) {
  Phon2MSegBase module(nullptr);
  Receiver next(&module);
  Offer(module, Pool);
  Utterance first;
  // Longer than the second utterance, with five phones against two, so that units left over from
  // it would show up as extra lines.
  first.Word("t a t").Word("t a");
  ASSERT_EQ(module.Process(first.Units().Data(), first.Units().Length()), 1);
  Utterance second;
  second.Word("t a");
  ASSERT_EQ(module.Process(second.Units().Data(), second.Units().Length()), 1);
  // Two lines, and the first has no AudioSilence: the phrase end that closed the first call does
  // not count as a boundary before this one.
  EXPECT_EQ(Describe(next.received), (std::vector<std::string>{" | [t]a d=5.0ms", Ends(PhraseEnd, " t[a] d=5.0ms")}));
}

// The newlines around the name make it match a whole heading line. When the heading is absent the
// result is empty, so the searches fail with a message; substr would throw if given npos.
std::string DumpOf(const std::string& trace) {
  const size_t start = trace.find("\nEnginePhon2MSegBase\n{\n");
  return start == std::string::npos ? std::string() : trace.substr(start);
}

// The trace of what the module sends holds its feature model and its units
// with their microsegments.
TEST(Phon2MSegProcess, TheTraceShowsTheFeatureModelAndTheMicrosegments) {
  Phon2MSegBase module(nullptr);
  Receiver next(&module);
  // 1005 is chosen over a round number so that the tenth shows: it must appear as 100.5 ms.
  Offer(module, Pool + DurationChunk(DurationKey, 600, 1005));
  Utterance u;
  u.Word("t a");
  // Has to start before Process, because the dump is written while the units are sent.
  TraceStartInMemory(TraceLevelUnits, TraceUnits);
  module.Process(u.Units().Data(), u.Units().Length());
  const std::string dump = DumpOf(TraceTake());
  TraceStop();
  // Each piece is looked for on its own, so the check does not depend on their order or on the
  // text between them. The codes 116 and 97 are the characters t and a, and DATA(16) is a unit
  // with one record.
  for (const char* line : {"\tInternal\n", "\t\tsyllable(0)\n", "\t\t\t\tsegment t (116,0,0) d=60.0ms attr=",
                           "\t\t\t\t\t[t]a d=60.0ms\n", "\t\t\t\tsegment a (97,0,1) d=100.5ms attr=",
                           "\t\t\t\t\tt[a] d=100.5ms\n", "\tUnit(0)\n",
                           "\t\tDATA(16)\n\t\t{\n\t\t\t[t]a d=60.0ms\n\t\t}\n",
                           "\t\t\tPCIP (Info 00000000)\n", "\t\tDATA(16)\n\t\t{\n\t\t\tt[a] d=100.5ms\n\t\t}\n"})
    EXPECT_NE(dump.find(line), std::string::npos) << line << "\nin\n" << dump;
}

struct DataDumpCase {
  const char* name;
  std::vector<uint8_t> data;
  std::string expected;
};

void PrintTo(const DataDumpCase& c, std::ostream* out) { *out << c.name; }

// Returns MicrosegmentRecord::Size bytes whatever `size` says, so a case can write a record whose
// size field disagrees with its length.
std::vector<uint8_t> RecordBytes(uint16_t size, uint16_t unitClass, char right, char left, uint16_t duration) {
  MicrosegmentRecord r;
  r.size = size;
  r.unitClass = unitClass;
  r.right = static_cast<uint8_t>(right);
  r.left = static_cast<uint8_t>(left);
  r.duration = duration;
  // The tone is not part of the one-line form; it appears only in the hex dump, low byte first, as
  // 28 04.
  r.tone1 = 0x0428;
  std::vector<uint8_t> bytes(MicrosegmentRecord::Size);
  WriteMicrosegmentRecord(r, bytes.data());
  return bytes;
}

// Joins the parts without padding, so a part may also be loose bytes that form no record.
std::vector<uint8_t> Joined(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

class Phon2MSegDataDump : public ::testing::TestWithParam<DataDumpCase> {};

TEST_P(Phon2MSegDataDump, ShowsOneLinePerRecord) {
  const DataDumpCase& c = GetParam();
  Phon2MSegBase module(nullptr);
  TraceStartInMemory(TraceLevelUnits, TraceUnits);
  module.DumpData(c.data.data(), static_cast<uint32_t>(c.data.size()));
  // An EXPECT, so that a mismatch still goes on to TraceStop and leaves no trace running for the
  // next test.
  EXPECT_EQ(TraceTake(), c.expected);
  TraceStop();
}

// Class 0 puts the brackets round the left phone and class 1 round the right one; 603 reads as
// 60.3 ms. In the larger record, 16 bytes and the 4 after them make up its size of 20, so the
// third record is found at offset 36. A size of 0 would never move forward, so that record is
// shown as hex, with offsets counted from where the hex begins.
INSTANTIATE_TEST_SUITE_P(
    Cases, Phon2MSegDataDump,
    ::testing::Values(
        DataDumpCase{"BothClasses",
                     Joined({RecordBytes(16, 0, 't', 'a', 603), RecordBytes(16, 1, 't', 'a', 7)}),
                     "\t\t\t[a]t d=60.3ms\n\t\t\ta[t] d=0.7ms\n"},
        // A reader goes on by the record's own size.
        DataDumpCase{"ALargerRecordSize",
                     Joined({RecordBytes(16, 0, 't', 'a', 10), RecordBytes(20, 1, 'n', 'a', 1000), {1, 2, 3, 4},
                             RecordBytes(16, 0, 'a', 'n', 5)}),
                     "\t\t\t[a]t d=1.0ms\n\t\t\ta[n] d=100.0ms\n\t\t\t[n]a d=0.5ms\n"},
        // A record that cannot say how far to go, and bytes after the last
        // whole record, show as hex.
        DataDumpCase{"ASizeTooSmallToGoOn",
                     Joined({RecordBytes(16, 0, 't', 'a', 10), RecordBytes(0, 0, 't', 'a', 10)}),
                     "\t\t\t[a]t d=1.0ms\n"
                     "\t\t\t00000000  00 00 00 00 74 00 61 00 0a 00 28 04 00 00 00 00  [....t.a...(.....]\n"},
        DataDumpCase{"AShortTail",
                     Joined({RecordBytes(16, 0, 't', 'a', 10), {0x10, 0x00}}),
                     "\t\t\t[a]t d=1.0ms\n"
                     "\t\t\t00000000  10 00 .. .. .. .. .. .. .. .. .. .. .. .. .. ..  [..              ]\n"},
        // The units that go on unchanged keep the phonemes they came with.
        DataDumpCase{"PhonemesPassedOn", {'n', 0x08, 'a', 0x01}, "\t\t\t#n'a\n"}),
    CaseName());

}  // namespace
}  // namespace snv
