/*
 * Feeds units of records and PCM to AudioFXBase and checks what reaches the sink behind it, call
 * by call. A test builds its input with PcmUnits and passes it to Process in one go; the sink
 * keeps each call as a list of units with their records and data, and its answer can be set to
 * make a send fail. Presets take the other way in, as chunk trees handed to LoadChunk, and are
 * then queried, selected or released by their UUID. Effects, audio format and the flag for an
 * applied preset persist in the module between calls, and several tests depend on that.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "engine/fonts/ChunkNode.h"
#include "engine/fonts/FontWriter.h"
#include "engine/signal/AudioFXBase.h"
#include "engine/signal/effects/GainEffect.h"
#include "tests/signal/AudioFXUnits.h"

// AudioFXBase in the chain: what it sends and in which order, the records
// it takes and passes on, the tails, and the presets of a font.

namespace snv {
namespace {

using effecttest::AudioSink;
using effecttest::FinishLine;
using effecttest::FromPcm;
using effecttest::Impulse;
using effecttest::PcmUnits;
using effecttest::Samples;
using effecttest::SentCall;

const std::string FormatLine = "AudioFormat (SampleRate 22050, BitsPerSample 16, Channels 1)\n";
// 100 ms of 16-bit mono at 22050 Hz: 22050 * 100 / 1000 = 2205 frames, times 2 bytes = 4410. An
// 8-bit block of the same duration has half as many bytes.
constexpr size_t TailBlockBytes = 22050 * 100 / 1000 * 2;

// Adds no terminating NUL; a test that wants one in the preset text appends it itself.
std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

class AudioFXTest : public ::testing::Test {
 protected:
  int Process(const PcmUnits& in) { return fx_.Process(in.Units(), in.Length()); }

  // A preset component in a chunk tree of its own.
  ChunkNode& Preset(uint8_t id, const std::string& text, std::string_view iver = "1000") {
    return FontWriter::AddComponent(body_, AudioFXBase::ChunkIdAUFX, MakeTestUuid(id), "Preset", Bytes(text), iver);
  }
  static CatalogueEntry Entry(uint8_t id) {
    CatalogueEntry entry;
    entry.uuid = MakeTestUuid(id);
    return entry;
  }

  // The order of these members matters: next_ is given the address of fx_, and as destruction runs
  // backwards, the chunk tree outlives the module that was handed nodes from it.
  ChunkNode body_{BlankChunkId, true};
  AudioFXBase fx_{nullptr};
  AudioSink next_{&fx_};
};

TEST_F(AudioFXTest, NothingToDoIsSuccess) {
  EXPECT_EQ(fx_.Process(nullptr, 0), 1);
  EXPECT_TRUE(next_.calls.empty());
}

TEST_F(AudioFXTest, ProcessedUnitsThenTheTailBlocksThenTheFinishUnit) {
  // 50 ms at 22050 Hz: one echo 1102 frames after the impulse, which lies in
  // the first tail block (the unit held 200 frames).
  PcmUnits in;
  // End closes a unit without data, while Pcm closes the unit it writes to. This input is
  // therefore three units: format and effect, the samples, and the finish record.
  in.Format(22050, 16, 1).Effect("DL=1:50,1,0;").End();
  in.Pcm(Impulse(200, 10000));
  in.Finish().End();
  ASSERT_EQ(Process(in), 1);

  ASSERT_EQ(next_.calls.size(), 3u);
  const SentCall& units = next_.calls[0];
  ASSERT_EQ(units.size(), 3u);
  EXPECT_EQ(units[0].records, std::vector<std::string>{FormatLine}) << "the AudioFX record is taken";
  EXPECT_TRUE(units[0].data.empty());
  EXPECT_TRUE(units[1].records.empty());
  EXPECT_EQ(FromPcm(units[1].data, 16), Impulse(200, 10000));
  EXPECT_TRUE(units[2].records.empty()) << "the MsgFinish record goes in a unit of its own at the end";
  EXPECT_TRUE(units[2].data.empty());

  ASSERT_EQ(next_.calls[1].size(), 1u);
  EXPECT_TRUE(next_.calls[1][0].records.empty());
  ASSERT_EQ(next_.calls[1][0].data.size(), TailBlockBytes);
  // The echo is due 1102 frames after the impulse, and 200 of them went out with the unit, so it
  // lies at frame 902 of the 2205 in the tail block.
  EXPECT_EQ(FromPcm(next_.calls[1][0].data, 16), Impulse(TailBlockBytes / 2, 10000, 1102 - 200));

  ASSERT_EQ(next_.calls[2].size(), 1u);
  EXPECT_EQ(next_.calls[2][0].records, std::vector<std::string>{FinishLine});
  EXPECT_TRUE(next_.calls[2][0].data.empty());
}

TEST_F(AudioFXTest, ATailThatGoesOnIsFadedOutFromItsSecondBlock) {
  // Echoes every 100 ms that lose only 1 % each time: the fade (two seconds
  // for the delay) ends them.
  PcmUnits in;
  // The unit and each tail block hold 2205 frames, exactly the 100 ms between echoes, so each
  // block contains one echo and its peak shows how far the fade has come.
  in.Format(22050, 16, 1).Effect("DL=1:100,1,0.99;").End();
  in.Pcm(Impulse(2205, 20000));
  in.Finish().End();
  ASSERT_EQ(Process(in), 1);

  ASSERT_GE(next_.calls.size(), 4u);
  std::vector<int32_t> peaks;
  // The first call carries the processed unit and the last the finish record; the calls between
  // them are the tail.
  for (size_t c = 1; c + 1 < next_.calls.size(); ++c) {
    ASSERT_EQ(next_.calls[c].size(), 1u);
    ASSERT_EQ(next_.calls[c][0].data.size(), TailBlockBytes);
    Samples block = FromPcm(next_.calls[c][0].data, 16);
    peaks.push_back(effecttest::Peak(block, 0, block.size()));
  }
  // Two seconds of fade and a quarter of a second of quiet, give or take a
  // block; no block is silent, and from the second on each is lower.
  EXPECT_GE(peaks.size(), 20u);
  // 2.25 seconds in blocks of 100 ms are 22.5 blocks, which the bounds 20 and 24 enclose.
  EXPECT_LE(peaks.size(), 24u);
  EXPECT_GT(peaks.front(), 19000);
  for (size_t i = 2; i < peaks.size(); ++i) EXPECT_LT(peaks[i], peaks[i - 1]) << "block " << i;
  EXPECT_GT(peaks.back(), 0);
  EXPECT_EQ(next_.calls.back()[0].records, std::vector<std::string>{FinishLine});
}

TEST_F(AudioFXTest, WithoutAChainOnlyTheFinishUnitFollows) {
  PcmUnits in;
  in.Format(22050, 16, 1).Pcm({-32768, 5}).Finish().End();
  ASSERT_EQ(Process(in), 1);
  ASSERT_EQ(next_.calls.size(), 2u);
  EXPECT_EQ(FromPcm(next_.calls[0][0].data, 16), (Samples{-32768, 5})) << "no chain: not even clamped";
  EXPECT_EQ(next_.calls[1][0].records, std::vector<std::string>{FinishLine});
}

// Seven records go in and four come out: the effect text, the sentence end and the finish are
// taken, and the rest keep their order.
TEST_F(AudioFXTest, RecordsAreCopiedExceptThoseTheModuleTakes) {
  PcmUnits in;
  // w is the writer behind in, so records added through either land in the same unit, in the order
  // of the calls.
  UnitWriter& w = in.Records();
  rec::AddU16(w, rec::SysLanguage, 0x407);
  in.Format(22050, 16, 1).Effect("GA=1:-6;");
  rec::AddBookMark(w, "m", 2);
  in.SentenceEnd().Finish();
  rec::AddVM(w, rec::VMVolume, 0, 50);
  in.Pcm({8192});
  ASSERT_EQ(Process(in), 1);
  const SentCall& units = next_.calls[0];
  ASSERT_EQ(units.size(), 1u);
  ASSERT_EQ(units[0].records.size(), 4u);
  EXPECT_EQ(units[0].records[0], "SysLanguage (LanguageID 0407)\n");
  EXPECT_EQ(units[0].records[1], FormatLine);
  EXPECT_EQ(units[0].records[2].substr(0, 12), "MsgBookMark ");
  EXPECT_EQ(units[0].records[3], "VMVolume (Type 0, Value 50)\n");
  // The effect text applied to the DATA of the same unit.
  EXPECT_EQ(FromPcm(units[0].data, 16), Samples{4105});
}

TEST_F(AudioFXTest, TheFinishUnitHoldsOnlyMsgFinish) {
  // The records that came with the MsgFinish stay in their own unit.
  PcmUnits in;
  rec::AddVM(in.Records(), rec::VMVolume, 0, 50);
  in.Finish();
  rec::AddS32(in.Records(), rec::AudioSilence, 250);
  in.Pcm({100, -100});
  ASSERT_EQ(Process(in), 1);
  ASSERT_EQ(next_.calls.size(), 2u);
  EXPECT_EQ(next_.calls[0][0].records,
            (std::vector<std::string>{"VMVolume (Type 0, Value 50)\n", "AudioSilence (Time 250)\n"}));
  ASSERT_EQ(next_.calls[1].size(), 1u);
  EXPECT_EQ(next_.calls[1][0].records, std::vector<std::string>{FinishLine});
}

// A unit that lost its last record to the module is still sent, though empty; only the one that
// arrived with nothing in it is dropped.
TEST_F(AudioFXTest, AUnitWithNeitherInfoNorDataIsDropped) {
  PcmUnits in;
  in.Effect("GA=1:-6;").End();
  // Then a unit of two zero lengths.
  std::vector<uint8_t> units(in.Units(), in.Units() + in.Length());
  units.push_back(0);
  units.push_back(0);
  ASSERT_EQ(fx_.Process(units.data(), static_cast<uint32_t>(units.size())), 1);
  ASSERT_EQ(next_.calls.size(), 1u);
  // Only the unit whose INFO held the AudioFX record, now without records.
  ASSERT_EQ(next_.calls[0].size(), 1u);
  EXPECT_TRUE(next_.calls[0][0].records.empty());
  EXPECT_TRUE(next_.calls[0][0].data.empty());
}

TEST_F(AudioFXTest, AFailedSendClearsTheEffectsAndEndsTheCall) {
  PcmUnits in;
  in.Format(22050, 16, 1).Effect("DL=1:50,1,0;").Pcm(Impulse(200, 10000)).Finish().End();
  next_.answer = 0;
  EXPECT_EQ(Process(in), 0);
  // The sink records a call even when it answers 0, so the one call here is the failed send
  // itself.
  EXPECT_EQ(next_.calls.size(), 1u) << "no tail after a failed send";
  next_.answer = 1;
  PcmUnits silence;
  // The echo would be due at frame 1102 - 200 = 902 of this silence, so 2000 frames are enough to
  // catch one that survived.
  silence.Pcm(Samples(2000, 0));
  ASSERT_EQ(Process(silence), 1);
  // The echo of the impulse is gone with the cleared line.
  EXPECT_EQ(FromPcm(next_.calls.back()[0].data, 16), Samples(2000, 0));
}

// The flush hangs on the flag that loading a preset sets. The first sentence end sends the tail
// and clears the flag, so the second, with an echo pending just the same, sends nothing extra.
TEST_F(AudioFXTest, ASentenceEndAfterAPresetFlushesTheTailsOnce) {
  ASSERT_EQ(fx_.LoadChunk(&Preset(1, std::string("DL=1:50,1,0;") + '\0')), 1);
  EXPECT_TRUE(fx_.PresetApplied());
  PcmUnits in;
  in.Format(22050, 16, 1).Pcm(Impulse(200, 10000)).SentenceEnd().End();
  ASSERT_EQ(Process(in), 1);
  EXPECT_FALSE(fx_.PresetApplied());
  // The units (the MsgSentenceEnd record taken), one tail block, no finish.
  ASSERT_EQ(next_.calls.size(), 2u);
  EXPECT_TRUE(next_.calls[0][1].records.empty());
  EXPECT_EQ(next_.calls[1][0].data.size(), TailBlockBytes);

  next_.calls.clear();
  PcmUnits again;
  again.Pcm(Impulse(200, 10000)).SentenceEnd().End();
  ASSERT_EQ(Process(again), 1);
  EXPECT_EQ(next_.calls.size(), 1u) << "no preset applied since: no flush";
}

// The delay comes from a record here and not from a preset, and its echo is still pending when the
// call ends; the single call shows that nothing was flushed.
TEST_F(AudioFXTest, ABookmarkRequestsNoFlush) {
  PcmUnits in;
  in.Format(22050, 16, 1).Effect("DL=1:50,1,0;");
  rec::AddBookMark(in.Records(), "x", 2);
  in.Pcm(Impulse(200, 10000));
  ASSERT_EQ(Process(in), 1);
  EXPECT_EQ(next_.calls.size(), 1u);
}

TEST_F(AudioFXTest, EightBitTailsEnd) {
  // A reverberation that never decays by itself: its tail is faded out
  // around 128, the silence of 8-bit audio, and the flush ends.
  PcmUnits in;
  in.Format(22050, 8, 1).Effect("RV=1:0,1,0,1,1;").End();
  std::vector<uint8_t> pcm(2000);
  // A square wave over the full 8-bit range with a period of 20 frames, so the reverberation has a
  // loud signal to hold.
  for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = i % 20 < 10 ? 255 : 0;
  in.Bytes(pcm).Finish().End();
  ASSERT_EQ(Process(in), 1);
  // Leaves out the call with the processed units and the one with the finish record.
  size_t blocks = next_.calls.size() - 2;
  EXPECT_GE(blocks, 18u);
  EXPECT_LE(blocks, 26u);
  const std::vector<uint8_t>& first = next_.calls[1][0].data;
  const std::vector<uint8_t>& last = next_.calls[next_.calls.size() - 2][0].data;
  ASSERT_EQ(last.size(), TailBlockBytes / 2);
  auto [low, high] = std::minmax_element(first.begin(), first.end());
  EXPECT_GT(*high - *low, 40) << "the reverberation sounds";
  // The tail ends within 10 of silence, where 8-bit audio counts as quiet.
  for (size_t i = last.size() / 2; i < last.size(); ++i) EXPECT_NEAR(last[i], 128, 10) << i;
  EXPECT_EQ(next_.calls.back()[0].records, std::vector<std::string>{FinishLine});
}

TEST_F(AudioFXTest, ALoadedPresetIsAppliedAndCurrent) {
  ASSERT_EQ(fx_.LoadChunk(&Preset(1, std::string("GA=1:-6;") + '\0')), 1);
  EXPECT_EQ(fx_.Components().Count(), 1u);
  EXPECT_TRUE(fx_.PresetApplied());
  EXPECT_TRUE(fx_.Effects().Processing());
  EXPECT_EQ(fx_.Effects().Definition(), "GA=1:-6;");
  // QueryVoice answers 3 for the current preset, 2 for one that is loaded but not current and 0
  // for an unknown one.
  EXPECT_EQ(fx_.QueryVoice(Entry(1)), 3);
}

// One component that LoadChunk has to refuse. The leaves are names the test translates into
// subchunks, and iver is read only where "IVER" is among them.
struct RefusedCase {
  const char* name;
  std::vector<const char*> leaves;  // the component's subchunks, in order
  std::string iver;
};

// GoogleTest finds this function through the namespace of RefusedCase; without it a failure would
// print the raw bytes of the struct.
void PrintTo(const RefusedCase& c, std::ostream* out) { *out << c.name; }

class RefusedPresetTest : public AudioFXTest, public ::testing::WithParamInterface<RefusedCase> {};

// Builds the component leaf by leaf, because AddComponent would supply the very parts that a case
// leaves out. A refused chunk must leave no trace: no entry, no chain and no applied flag.
TEST_P(RefusedPresetTest, IsNotTakenAndAppliesNothing) {
  ChunkNode& chunk = FontWriter::AddContainer(body_, AudioFXBase::ChunkIdAUFX);
  for (const char* leaf : GetParam().leaves) {
    std::string id(leaf);
    if (id == "UUID") FontWriter::AddUuid(chunk, ChunkIdUUID, MakeTestUuid(1));
    // Ten bytes under the UUID's own id, so the subchunk is found but is too short for the 16
    // bytes of an identity.
    if (id == "SHORTUUID") FontWriter::AddRawText(chunk, ChunkIdUUID, "0123456789");
    if (id == "VERS") FontWriter::AddRawText(chunk, ChunkIdVERS, "0100");
    if (id == "NAME") FontWriter::AddText(chunk, ChunkIdNAME, "Hall");
    if (id == "IVER") FontWriter::AddRawText(chunk, ChunkIdIVER, GetParam().iver);
    if (id == "DATA") FontWriter::AddText(chunk, ChunkIdDATA, "GA=1:-6;");
    if (id == "EMPTYDATA") FontWriter::AddRawText(chunk, ChunkIdDATA, "");
  }
  EXPECT_EQ(fx_.LoadChunk(&chunk), 0);
  EXPECT_EQ(fx_.Components().Count(), 0u);
  EXPECT_EQ(fx_.Effects().Chain(), nullptr);
  EXPECT_FALSE(fx_.PresetApplied());
}

// Each case departs from an acceptable preset in one point. A missing IVER is not such a point, as
// presets without one are taken; a differing one, 1001 instead of 1000, is.
INSTANTIATE_TEST_SUITE_P(
    Chunks, RefusedPresetTest,
    ::testing::Values(RefusedCase{"WithoutUuid", {"VERS", "NAME", "DATA"}, ""},
                      RefusedCase{"UuidShorterThanSixteenBytes", {"SHORTUUID", "VERS", "NAME", "DATA"}, ""},
                      RefusedCase{"OtherInterfaceVersion", {"UUID", "IVER", "VERS", "NAME", "DATA"}, "1001"},
                      RefusedCase{"WithoutData", {"UUID", "VERS", "NAME"}, ""},
                      RefusedCase{"EmptyData", {"UUID", "VERS", "NAME", "EMPTYDATA"}, ""},
                      RefusedCase{"WithoutName", {"UUID", "VERS", "DATA"}, ""},
                      RefusedCase{"WithoutVersion", {"UUID", "NAME", "DATA"}, ""}),
    [](const ::testing::TestParamInfo<RefusedCase>& param) { return std::string(param.param.name); });

TEST_F(AudioFXTest, APresetWithoutInterfaceVersionIsTaken) {
  EXPECT_EQ(fx_.LoadChunk(&Preset(1, "GA=1:-6;", "")), 1);
  EXPECT_EQ(fx_.Effects().Definition(), "GA=1:-6;") << "a text without its NUL is the whole DATA";
}

// DATA holds a single NUL here, so it is not empty as in the refused EmptyData case, only the text
// in it is. The preset is therefore counted, but builds no chain.
TEST_F(AudioFXTest, APresetWithAnEmptyTextIsKeptButNotApplied) {
  EXPECT_EQ(fx_.LoadChunk(&Preset(1, std::string(1, '\0'))), 1);
  EXPECT_EQ(fx_.Components().Count(), 1u);
  EXPECT_FALSE(fx_.PresetApplied());
  EXPECT_EQ(fx_.Effects().Chain(), nullptr);
}

TEST_F(AudioFXTest, OtherChunksArePassedOn) {
  ChunkNode& other = FontWriter::AddComponent(body_, MakeChunkId("PARA"), MakeTestUuid(1), "x", Bytes("GA=1;"));
  EXPECT_EQ(fx_.LoadChunk(&other), 0);
  EXPECT_EQ(fx_.Components().Count(), 0u);
}

TEST_F(AudioFXTest, LoadingOrSelectingTheSamePresetAgainRebuildsTheChain) {
  ChunkNode& chunk = Preset(1, "DL=1:50,1,0;");
  ASSERT_EQ(fx_.LoadChunk(&chunk), 1);
  PcmUnits in;
  in.Format(22050, 16, 1).Pcm(Impulse(200, 10000));
  ASSERT_EQ(Process(in), 1);
  // The same UUID is not entered twice, but its chain is built anew with an empty delay line, so
  // the echo due at frame 902 of the following silence never comes.
  EXPECT_EQ(fx_.LoadChunk(&chunk), 1);
  EXPECT_EQ(fx_.Components().Count(), 1u);
  PcmUnits silence;
  silence.Pcm(Samples(2000, 0));
  ASSERT_EQ(Process(silence), 1);
  EXPECT_EQ(FromPcm(next_.calls.back()[0].data, 16), Samples(2000, 0)) << "the echo went with the old chain";
  EXPECT_EQ(fx_.SelectVoice(Entry(1)), 1);
  EXPECT_EQ(fx_.Activate(MakeTestUuid(1)), 1);
  EXPECT_EQ(fx_.Activate(MakeTestUuid(9)), 0);
}

// Presets form a stack: after loading 1, 2 and 3 the order is 3, 2, 1, and releasing the front one
// uncovers the one loaded before it. With the last one gone there is no current preset at all.
TEST_F(AudioFXTest, ANewPresetGoesBeforeTheCurrentOneWhichFollowsItOnRelease) {
  ASSERT_EQ(fx_.LoadChunk(&Preset(1, "GA=1:-1;")), 1);
  ASSERT_EQ(fx_.LoadChunk(&Preset(2, "GA=1:-2;")), 1);
  ASSERT_EQ(fx_.LoadChunk(&Preset(3, "GA=1:-3;")), 1);
  EXPECT_EQ(fx_.QueryVoice(Entry(3)), 3);
  EXPECT_EQ(fx_.QueryVoice(Entry(1)), 2);
  EXPECT_EQ(fx_.QueryVoice(Entry(7)), 0);

  // Releasing the current preset makes the one current before it current
  // again, applies it, and removes the chain.
  EXPECT_EQ(fx_.ReleaseVoice(Entry(3)), 1);
  EXPECT_EQ(fx_.Components().Current()->uuid, MakeTestUuid(2));
  EXPECT_EQ(fx_.Effects().Definition(), "GA=1:-2;");
  EXPECT_EQ(fx_.Effects().Chain(), nullptr);
  EXPECT_EQ(fx_.ReleaseVoice(Entry(2)), 1);
  EXPECT_EQ(fx_.Components().Current()->uuid, MakeTestUuid(1));
  // A preset that is not current is not released.
  EXPECT_EQ(fx_.ReleaseVoice(Entry(7)), 0);
  EXPECT_EQ(fx_.ReleaseVoice(Entry(1)), 1);
  EXPECT_EQ(fx_.Components().Current(), nullptr);
  EXPECT_EQ(fx_.Components().Count(), 0u);
}

// The module answers 1 on its own account, and the sink's counter staying at 0 shows that the call
// ended here.
TEST_F(AudioFXTest, UnloadAllDropsPresetsAndChainAndIsNotPassedOn) {
  ASSERT_EQ(fx_.LoadChunk(&Preset(1, "GA=1:-6;")), 1);
  EXPECT_EQ(fx_.UnloadAll(), 1);
  EXPECT_EQ(fx_.Components().Count(), 0u);
  EXPECT_EQ(fx_.Effects().Chain(), nullptr);
  EXPECT_EQ(next_.unloadAllCalls, 0);
}

}  // namespace
}  // namespace snv
