/*
 * Takes a CpcmMSegSegment through its life: read from an MSG0 chunk, bound to samples or given new
 * ones, converted, cloned and stored. LoadSegment uses Load, BindSamples and Attach, after which
 * the segment points into a byte vector that the test must keep alive. OwnSamples uses Attach and
 * SetSamples, after which the segment holds a copy of its own, and a conversion also ends in that
 * state. A call that fails returns 0, or a null pointer for a clone, and leaves its reason in the
 * shared lastStatus, which has to be read before another call can change it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/framework/Status.h"
#include "engine/prosody/ModelPtr.h"
#include "engine/signal/PcmSegment.h"
#include "tests/signal/PcmChunks.h"

namespace snv {
namespace {

using namespace pooltest;

using Segment = ModelPtr<CpcmMSegSegment>;

// The segment starts outside any pool, so a test that wants SetSamples to succeed must call Attach
// first.
Segment NewSegment() { return Segment(new CpcmMSegSegment()); }

// A loaded segment bound to `samples` as its pool's sample area.
Segment LoadSegment(const Pcm0Fields& fields, const std::vector<uint8_t>& samples, int expected = 1) {
  ChunkNode chunk(MakeChunkId("MSG0"), true);
  Leaf(chunk, "BASE", WaveBase(0));
  Leaf(chunk, "PCM0", Pcm0(fields));
  Segment segment = NewSegment();
  // The expected result also decides what follows: with 0 the segment comes back neither bound nor
  // attached and serves only to show that Load refused it.
  EXPECT_EQ(segment->Load(chunk), expected);
  if (expected) {
    // Binding keeps a pointer into the caller's bytes, which tests confirm by comparing addresses,
    // so the vector must outlive every use of the segment's samples.
    EXPECT_EQ(segment->BindSamples(samples.data(), samples.size()), 1);
    segment->Attach();
  }
  return segment;
}

// An attached segment holding its own 16-bit samples.
Segment OwnSamples(const std::vector<int16_t>& samples, uint16_t rate) {
  Segment segment = NewSegment();
  // SetSamples refuses a segment that is not attached, so this order matters.
  segment->Attach();
  std::vector<uint8_t> bytes = Linear16Bytes(samples);
  EXPECT_EQ(segment->SetSamples(bytes.data(), static_cast<uint32_t>(bytes.size()), rate, Linear16), 1);
  return segment;
}

// These split points differ from the -10 and 20 that a PCM0 with two equal split points yields, so
// the two sets of defaults must not be merged.
TEST(PcmSegmentTest, ANewSegmentSplitsAtMinus20And60) {
  Segment segment = NewSegment();
  EXPECT_EQ(segment->Hints().splitA, -20);
  EXPECT_EQ(segment->Hints().splitB, 60);
  EXPECT_EQ(segment->Samples(), nullptr);
  EXPECT_EQ(segment->SampleCount(), 0);
  EXPECT_TRUE(segment->Marks().empty());
}

// The hint values all differ, so a reader that swapped two of them would be caught by the
// comparison with the expected hints.
TEST(PcmSegmentTest, Pcm0GivesEveryField) {
  Pcm0Fields f;
  f.sampleOffset = 4;
  f.start = 1;
  f.end = 5;
  f.sampleCount = 6;
  f.format = Unsigned8;
  f.rate = 16000;
  f.attr1 = 11;
  f.attr2 = 12;
  f.attr3 = 13;
  f.gainOffset = -25;
  f.splitA = 30;
  f.splitB = -40;
  f.fitAnchor = 2;
  f.stretchAnchor = 3;
  f.flags = 0x0312;
  f.marks = {1, 3};
  // Four filler bytes cover the sample offset. Sample 0 is therefore the 10 at index 4, and with a
  // start of 1 the first playable sample is the 20 at index 5.
  std::vector<uint8_t> area = {0, 0, 0, 0, 10, 20, 30, 40, 50, 60};
  Segment segment = LoadSegment(f, area);
  EXPECT_EQ(segment->SampleOffset(), 4u);
  EXPECT_EQ(segment->Start(), 1);
  EXPECT_EQ(segment->End(), 5);
  EXPECT_EQ(segment->SampleCount(), 6);
  EXPECT_EQ(segment->SampleFormat(), Unsigned8);
  EXPECT_EQ(segment->SampleRate(), 16000);
  PcmSegmentHints expected{11, 12, 13, -25, 30, -40, 2, 3, 0x0312};
  EXPECT_EQ(segment->Hints(), expected);
  EXPECT_EQ(segment->Marks(), (std::vector<uint16_t>{1, 3}));
  EXPECT_EQ(segment->Samples(), area.data() + 4);
  EXPECT_EQ(segment->PlayableSamples()[0], 20);
  EXPECT_EQ(segment->NaturalDuration(), 0) << "4 samples at 16 kHz are 0.25 ms";
}

// The playable range is half open and marks count from its start. With eight samples an end of 8
// loads and 9 does not, while a mark of 8 already lies outside. Marks may repeat but not go
// backwards.
TEST(PcmSegmentTest, Pcm0ReadingTakesOnlySoundSegments) {
  // Each change is applied to a PCM0 that would otherwise load. The split points are the values
  // expected after loading and mean nothing when loads is 0.
  struct Case {
    const char* name;
    std::function<void(Pcm0Fields&)> change;
    int loads;
    int16_t splitA;
    int16_t splitB;
  };
  const std::vector<Case> cases = {
      {"split points stored as 0 and 0 read as -10 and 20", [](Pcm0Fields& f) { f.splitA = f.splitB = 0; }, 1, -10, 20},
      {"any two equal split points read as -10 and 20", [](Pcm0Fields& f) { f.splitA = f.splitB = 35; }, 1, -10, 20},
      {"different split points stay", [](Pcm0Fields& f) { f.splitA = 20, f.splitB = 60; }, 1, 20, 60},
      {"a mark count beyond the payload", [](Pcm0Fields& f) { f.markCountExtra = 1; }, 0, 0, 0},
      {"start after end", [](Pcm0Fields& f) { f.start = 7, f.end = 6; }, 0, 0, 0},
      {"end after the sample count", [](Pcm0Fields& f) { f.end = 9; }, 0, 0, 0},
      {"a mark at the end of the playable range", [](Pcm0Fields& f) { f.marks = {2, 8}; }, 0, 0, 0},
      {"marks out of order", [](Pcm0Fields& f) { f.marks = {4, 2}; }, 0, 0, 0},
      {"equal neighbouring marks are kept", [](Pcm0Fields& f) { f.marks = {3, 3}; }, 1, -20, 60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pcm0Fields f;
    f.end = f.sampleCount = 8;
    c.change(f);
    // Sixteen bytes hold exactly eight 16-bit samples, so a case that loads also binds.
    std::vector<uint8_t> area(16, 0);
    Segment segment = LoadSegment(f, area, c.loads);
    if (!c.loads) {
      EXPECT_EQ(lastStatus, StatusBadData);
      continue;
    }
    EXPECT_EQ(segment->Hints().splitA, c.splitA);
    EXPECT_EQ(segment->Hints().splitB, c.splitB);
  }
}

// Whether PCM0 is required depends on the kind of unit that BASE declares: a rule list loads
// without it, a wave unit does not.
TEST(PcmSegmentTest, ARuleUnitHasNoPcm0AndAWaveUnitNeedsOne) {
  ChunkNode rules(MakeChunkId("MSG0"), true);
  Leaf(rules, "BASE", RuleBase({1}));
  EXPECT_EQ(NewSegment()->Load(rules), 1);
  ChunkNode wave(MakeChunkId("MSG0"), true);
  Leaf(wave, "BASE", WaveBase(0));
  EXPECT_EQ(NewSegment()->Load(wave), 0);
  EXPECT_EQ(lastStatus, StatusBadData);
  ChunkNode shortPcm(MakeChunkId("MSG0"), true);
  Leaf(shortPcm, "BASE", WaveBase(0));
  Bytes pcm = Pcm0({});
  // Being present is not enough for the chunk: a payload of only 33 bytes must be refused as well.
  pcm.b.resize(33);
  Leaf(shortPcm, "PCM0", pcm);
  EXPECT_EQ(NewSegment()->Load(shortPcm), 0);
}

// A segment binds when its offset plus its byte count stays within the 10 bytes. Two 16-bit
// samples at 6 end at 10 and fit, but at 7 they end at 11. Five IMA ADPCM samples count as 2
// bytes, the odd half byte being dropped, so 8 + 2 = 10 fits. An offset of 11 fails even with
// nothing to read.
TEST(PcmSegmentTest, BindingChecksTheBytesAgainstTheSampleArea) {
  struct Case {
    const char* name;
    uint32_t offset;
    uint16_t count;
    uint16_t format;
    int binds;
  };
  const std::vector<Case> cases = {
      {"the last bytes of the area", 6, 2, Linear16, 1},
      {"one byte too many", 7, 2, Linear16, 0},
      {"an offset beyond the area", 11, 0, Linear16, 0},
      {"IMA ADPCM counts half a byte per sample", 8, 5, ImaAdpcm, 1},
      {"no samples at 0xFFFFFFFF", 0xFFFFFFFF, 0, Linear16, 1},
      {"0xFFFFFFFF with samples", 0xFFFFFFFF, 3, Unsigned8, 0},
  };
  std::vector<uint8_t> area(10, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pcm0Fields f;
    f.sampleOffset = c.offset;
    f.end = f.sampleCount = c.count;
    f.format = c.format;
    ChunkNode chunk(MakeChunkId("MSG0"), true);
    Leaf(chunk, "BASE", WaveBase(0));
    Leaf(chunk, "PCM0", Pcm0(f));
    Segment segment = NewSegment();
    // Load does not see the sample area, so even a segment that cannot be bound has to load;
    // refusing it is left to BindSamples.
    ASSERT_EQ(segment->Load(chunk), 1);
    EXPECT_EQ(segment->BindSamples(area.data(), area.size()), c.binds);
    if (c.binds && c.offset == CpcmMSegSegment::NoSamples) {
      EXPECT_EQ(segment->Samples(), nullptr);
    }
  }
}

// The count has to fit 16 bits, and the limit applies to samples, not bytes. Linear16 halves the
// byte count, so 140 000 bytes would be 70 000 samples; IMA ADPCM doubles it, so 40 000 bytes
// would be 80 000. Cut to 16 bits, 65 536 would become 0, which is why the check must precede the
// narrowing.
TEST(PcmSegmentTest, SettingSamplesCountsThemByFormatAndKeepsTo65535) {
  struct Case {
    const char* name;
    uint32_t bytes;
    uint16_t format;
    int ok;
    uint16_t count;
  };
  const std::vector<Case> cases = {
      {"70 000 bytes of Linear16 are 35 000 samples", 70000, Linear16, 1, 35000},
      {"140 000 bytes of Linear16 are too many", 140000, Linear16, 0, 0},
      {"65 535 bytes of A-law", 65535, ALaw, 1, 65535},
      {"65 536 bytes of mu-law", 65536, MuLaw, 0, 0},
      {"30 000 bytes of IMA ADPCM are 60 000 samples", 30000, ImaAdpcm, 1, 60000},
      {"40 000 bytes of IMA ADPCM are too many", 40000, ImaAdpcm, 0, 0},
      {"an unknown format", 100, 9, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Segment segment = NewSegment();
    segment->Attach();
    std::vector<uint8_t> bytes(c.bytes, 0x11);
    EXPECT_EQ(segment->SetSamples(bytes.data(), c.bytes, 8000, c.format), c.ok);
    if (!c.ok) {
      EXPECT_EQ(lastStatus, StatusBadArgument);
      // A refused call leaves the new segment empty instead of storing a shortened count.
      EXPECT_EQ(segment->SampleCount(), 0);
      continue;
    }
    EXPECT_EQ(segment->SampleCount(), c.count);
    // New samples make the whole buffer playable.
    EXPECT_EQ(segment->Start(), 0);
    EXPECT_EQ(segment->End(), c.count);
    EXPECT_EQ(segment->SampleFormat(), c.format);
    EXPECT_EQ(segment->SampleRate(), 8000);
    // The buffer size is in bytes, so for IMA ADPCM it is half the sample count.
    EXPECT_EQ(segment->OwnSamples().size(), c.bytes);
  }
}

// Without Attach the call must fail before it touches count, pointer or rate. The status is
// StatusBadData here, not the StatusBadArgument given for a bad format or size.
TEST(PcmSegmentTest, SettingSamplesOfASegmentOutsideAPoolFailsAndChangesNothing) {
  Segment segment = NewSegment();
  std::vector<uint8_t> bytes(20, 1);
  EXPECT_EQ(segment->SetSamples(bytes.data(), 20, 8000, Linear16), 0);
  EXPECT_EQ(lastStatus, StatusBadData);
  EXPECT_EQ(segment->SampleCount(), 0);
  EXPECT_EQ(segment->Samples(), nullptr);
  EXPECT_EQ(segment->SampleRate(), 0);
}

// Going from 100 samples to 60 keeps the marks 10 and 50 and drops 90, so no mark is left pointing
// past the new end.
TEST(PcmSegmentTest, SettingSamplesDropsTheMarksThatNoLongerFit) {
  Segment segment = OwnSamples(std::vector<int16_t>(100, 5), 8000);
  ASSERT_EQ(segment->SetMarks({10, 50, 90}), 1);
  std::vector<uint8_t> fewer = Linear16Bytes(std::vector<int16_t>(60, 5));
  ASSERT_EQ(segment->SetSamples(fewer.data(), static_cast<uint32_t>(fewer.size()), 8000, Linear16), 1);
  EXPECT_EQ(segment->Marks(), (std::vector<uint16_t>{10, 50}));
}

TEST(PcmSegmentTest, NaturalDurationIsThePlayableRangeInMilliseconds) {
  Segment segment = OwnSamples(std::vector<int16_t>(22050, 0), 22050);
  EXPECT_EQ(segment->NaturalDuration(), 1000);
  // The range holds 12025 - 1000 = 11025 samples, half a second at 22050 Hz.
  ASSERT_EQ(segment->SetPlayableRange(1000, 12025), 1);
  EXPECT_EQ(segment->NaturalDuration(), 500);
  // A rate of 0 must give a duration of 0 rather than a division by zero.
  Segment noRate = OwnSamples(std::vector<int16_t>(100, 0), 0);
  EXPECT_EQ(noRate->NaturalDuration(), 0);
}

// A 22050 Hz signal whose doubled form has upward zero crossings at 203
// (3 after 200) and at 398 and 402 (2 either side of 400).
std::vector<int16_t> SignalWithCrossings() {
  // The level of 100 never crosses zero, so the only crossings come from the samples set below.
  std::vector<int16_t> x(300, 100);
  x[101] = -10;
  x[102] = 10;
  x[198] = -50;
  x[199] = 50;
  x[200] = -50;
  x[201] = 10;
  return x;
}

// Positions are scaled first and then moved to a nearby upward crossing. Mark 100 becomes 200 and
// moves to 203, and anchor 101 becomes 202 and also moves to 203. Mark 200 becomes 400 and stays
// there because the crossings on both sides are equally near. Anchor 50 becomes 100 and finds
// none.
TEST(PcmSegmentTest, DoublingTheRateMovesMarksAndAnchorsToUpwardZeroCrossings) {
  Segment segment = OwnSamples(SignalWithCrossings(), 22050);
  ASSERT_EQ(segment->SetMarks({100, 200}), 1);
  segment->Hints().fitAnchor = 50;
  segment->Hints().stretchAnchor = 101;
  ASSERT_EQ(segment->Convert(44100, Linear16), 1);
  EXPECT_EQ(segment->SampleCount(), 600);
  EXPECT_EQ(segment->End(), 600);
  EXPECT_EQ(segment->SampleRate(), 44100);
  EXPECT_EQ(segment->Marks(), (std::vector<uint16_t>{203, 400})) << "200 moves 3 ahead; 400 has two crossings 2 away";
  EXPECT_EQ(segment->Hints().fitAnchor, 100) << "no crossing near 100";
  EXPECT_EQ(segment->Hints().stretchAnchor, 203);
}

TEST(PcmSegmentTest, ConversionWithoutMarksOrRateChangeKeepsPositions) {
  Segment segment = OwnSamples(SignalWithCrossings(), 22050);
  ASSERT_EQ(segment->Convert(44100, Linear16), 1);
  EXPECT_TRUE(segment->Marks().empty());

  Segment sameRate = OwnSamples(SignalWithCrossings(), 22050);
  // The range starts at 100, so the marks 1 and 99 stand for samples 101 and 199. Conversion
  // copies the range to the front of a new buffer, and since marks are relative they need no
  // change.
  ASSERT_EQ(sameRate->SetPlayableRange(100, 300), 1);
  ASSERT_EQ(sameRate->SetMarks({1, 99}), 1);
  ASSERT_EQ(sameRate->Convert(22050, Unsigned8), 1);
  EXPECT_EQ(sameRate->SampleFormat(), Unsigned8);
  EXPECT_EQ(sameRate->SampleCount(), 200) << "only the playable range is converted";
  EXPECT_EQ(sameRate->Start(), 0);
  // Sample 102 is an upward crossing right after mark 1, yet the mark stays: positions move only
  // when the rate changes.
  EXPECT_EQ(sameRate->Marks(), (std::vector<uint16_t>{1, 99}));
  EXPECT_EQ(sameRate->Samples()[1], ToUnsigned8(-10));
}

// Seven samples become three. Mark 2 scales to 1 and stays, while mark 6 scales to 3, which equals
// the new length and is therefore outside the half-open range.
TEST(PcmSegmentTest, HalvingTheRateDropsMarksThatFallOffTheEnd) {
  Segment segment = OwnSamples(std::vector<int16_t>(7, 100), 16000);
  ASSERT_EQ(segment->SetMarks({2, 6}), 1);
  ASSERT_EQ(segment->Convert(8000, Linear16), 1);
  EXPECT_EQ(segment->SampleCount(), 3);
  EXPECT_EQ(segment->Marks(), (std::vector<uint16_t>{1})) << "6 x 1/2 = 3 is the end";
}

// A format pair that cannot be converted is reported as StatusNoMemory, and nothing about the
// segment may change, including the rate that was asked for.
TEST(PcmSegmentTest, AFailedConversionLeavesTheSegmentAsItWas) {
  struct Case {
    const char* name;
    uint16_t from;
    uint16_t to;
  };
  const std::vector<Case> cases = {
      {"Log8 to Unsigned8", Log8, Unsigned8},
      {"to a storage format", Linear16, MuLaw},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Segment segment = NewSegment();
    segment->Attach();
    std::vector<uint8_t> bytes(40, 0x85);
    ASSERT_EQ(segment->SetSamples(bytes.data(), 40, 8000, c.from), 1);
    ASSERT_EQ(segment->SetMarks({3}), 1);
    // The address is kept as well as the count, so a failure that replaced the buffer with an
    // equal one would also be noticed.
    const uint8_t* samples = segment->Samples();
    uint16_t count = segment->SampleCount();
    EXPECT_EQ(segment->Convert(16000, c.to), 0);
    EXPECT_EQ(lastStatus, StatusNoMemory);
    EXPECT_EQ(segment->Samples(), samples);
    EXPECT_EQ(segment->SampleCount(), count);
    EXPECT_EQ(segment->SampleFormat(), c.from);
    EXPECT_EQ(segment->SampleRate(), 8000);
    EXPECT_EQ(segment->Marks(), (std::vector<uint16_t>{3}));
  }
}

// When rate and format already match, the segment must stay bound to the pool's area; making a
// private copy would cost memory for no change.
TEST(PcmSegmentTest, AConversionToWhatTheSegmentIsDoesNothing) {
  std::vector<uint8_t> area = Linear16Bytes({1, 2, 3, 4});
  Pcm0Fields f;
  f.end = f.sampleCount = 4;
  f.rate = 8000;
  Segment segment = LoadSegment(f, area);
  EXPECT_EQ(segment->Convert(8000, Linear16), 1);
  EXPECT_EQ(segment->Convert(0, Linear16), 1) << "rate 0 is the segment's own";
  EXPECT_EQ(segment->Samples(), area.data());
  EXPECT_TRUE(segment->OwnSamples().empty());
}

// CloneInto with a null target creates a new segment, which the caller then owns. Samples in the
// pool's area are shared by pointer, but a buffer belonging to the source has to be copied, or the
// clone would dangle once the source is gone.
TEST(PcmSegmentTest, ACloneSharesThePoolsSamplesButCopiesItsOwn) {
  std::vector<uint8_t> area = Linear16Bytes({1, 2, 3, 4, 5, 6});
  Pcm0Fields f;
  f.start = 1;
  f.end = 5;
  f.sampleCount = 6;
  f.sampleOffset = 0;
  f.rate = 8000;
  f.attr2 = 9;
  f.gainOffset = 15;
  f.splitA = 10;
  f.splitB = 70;
  f.fitAnchor = 2;
  f.stretchAnchor = 1;
  f.flags = 0x400;
  f.marks = {1, 2};
  Segment source = LoadSegment(f, area);
  // Roughness is set so that the check below can show it is not carried over to the clone.
  source->SetRoughness(300);
  Segment shared(static_cast<CpcmMSegSegment*>(source->CloneInto(nullptr)));
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(shared->Samples(), area.data()) << "the pool's samples are shared";
  EXPECT_EQ(shared->Start(), 1);
  EXPECT_EQ(shared->End(), 5);
  EXPECT_EQ(shared->SampleCount(), 6);
  EXPECT_EQ(shared->Hints(), source->Hints());
  EXPECT_EQ(shared->Marks(), source->Marks());
  EXPECT_EQ(shared->SampleRate(), 8000);
  EXPECT_EQ(shared->Roughness(), 0);
  // The clone belongs to no pool until it is attached itself, even though its source is attached.
  EXPECT_FALSE(shared->Attached());

  // Converting gives the source a buffer of its own, which switches the next clone from sharing to
  // copying.
  ASSERT_EQ(source->Convert(16000, Linear16), 1);
  Segment copy(static_cast<CpcmMSegSegment*>(source->CloneInto(nullptr)));
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy->Samples(), source->Samples());
  EXPECT_EQ(copy->OwnSamples(), source->OwnSamples());
  // The expected bytes are saved first because the source is destroyed before the comparison.
  std::vector<uint8_t> converted = source->OwnSamples();
  source.reset();
  EXPECT_EQ(std::vector<uint8_t>(copy->Samples(), copy->Samples() + copy->StoredByteCount()), converted)
      << "a clone of a converted segment survives its source";
}

// A plain CMSegSegment has no place for PCM data, so cloning into it must be refused and not
// treated as a partial copy.
TEST(PcmSegmentTest, AClonesTargetMustBeAPcmSegment) {
  Segment source = OwnSamples({1, 2}, 8000);
  ModelPtr<CMSegSegment> plain(new CMSegSegment());
  EXPECT_EQ(source->CloneInto(plain.get()), nullptr);
  EXPECT_EQ(lastStatus, StatusBadArgument);
}

// Loading and storing must round-trip: the payload has to match byte for byte what was loaded, and
// BASE has to come before PCM0. The split points differ on purpose, since equal ones would be
// replaced on reading and would not come back the same.
TEST(PcmSegmentTest, StoreWritesPcm0AfterTheUnitsOwnChunks) {
  Pcm0Fields f;
  f.sampleOffset = 2;
  f.start = 1;
  f.end = 3;
  f.sampleCount = 4;
  f.format = Unsigned8;
  f.rate = 11025;
  f.attr1 = 1;
  f.attr2 = 2;
  f.attr3 = 3;
  f.gainOffset = -7;
  f.splitA = -30;
  f.splitB = 45;
  f.fitAnchor = 1;
  f.stretchAnchor = 0;
  f.flags = 0x0201;
  f.marks = {1};
  std::vector<uint8_t> area(8, 128);
  Segment segment = LoadSegment(f, area);
  ChunkNode stored(MakeChunkId("MSG0"), true);
  ASSERT_EQ(segment->Store(stored), 1);
  ASSERT_EQ(stored.ChildCount(), 2u);
  EXPECT_EQ(stored.Child(0)->Id(), MakeChunkId("BASE"));
  ChunkNode* pcm0 = stored.Child(1);
  EXPECT_EQ(pcm0->Id(), MakeChunkId("PCM0"));
  std::vector<uint8_t> payload(pcm0->Data().Data(), pcm0->Data().Data() + pcm0->Data().Length());
  EXPECT_EQ(payload, Pcm0(f).b);

  ChunkNode rules(MakeChunkId("MSG0"), true);
  Segment ruleUnit = NewSegment();
  // The kind decides what Store writes, so a rule list produces BASE alone, matching what Load
  // accepts for it.
  ruleUnit->SetKind(CMSegSegment::KindRuleList);
  ASSERT_EQ(ruleUnit->Store(rules), 1);
  EXPECT_EQ(rules.ChildCount(), 1u) << "a rule unit has no PCM0";
}

}  // namespace
}  // namespace snv
