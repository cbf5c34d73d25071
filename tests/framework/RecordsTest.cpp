/*
 * Writes records with the typed writers and checks their trace lines and what the readers get
 * back. A record goes through a UnitWriter, whose Info stream a RecordIterator walks with First
 * and then Next; TraceLine or one of the Read functions then works on the Record found. The tests
 * keep the writer alive while a record from it is in use. The readers tested with a payload that
 * is too short, or that claims more than it holds, have to return false.
 */
#include "engine/framework/Records.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstring>
#include <functional>

namespace snv {
namespace {

// Writes one record with the typed writer and reads it back as the chain
// would; returns its trace line.
std::string LineOf(const std::function<int(UnitWriter&)>& add) {
  UnitWriter w;
  EXPECT_TRUE(add(w));
  Record r;
  RecordIterator it(w.Info().Data(), w.Info().Length());
  // Reads just the first record, so add should write one.
  EXPECT_TRUE(it.First(r));
  return rec::TraceLine(r);
}

// Pairs a line with the call that writes its record; std::function lets one table hold writers
// with different arguments.
struct LineCase {
  const char* expected;
  std::function<int(UnitWriter&)> add;
};

TEST(RecordTrace, EveryKindHasItsLine) {
  using namespace rec;
  // Ids without a line of their own print as Unknown with the id in eight hex digits: 200 gives
  // 000000c8. The value of a VM record prints signed in some kinds and as unsigned 16 bits in
  // others: -10 gives 65536 - 10 = 65526 for VMRangeDownStep but stays -10 for VMRangeUpStep. The
  // type prints as a plain number, such as 128 for VMSpeed. VMTone adds a name after the number;
  // for 0 the name is empty but the blank before it stays.
  const LineCase cases[] = {
      {"SysAction (ID -3)\n", [](UnitWriter& w) { return AddS32(w, SysAction, -3); }},
      {"SysLanguage (LanguageID 0407)\n", [](UnitWriter& w) { return AddU16(w, SysLanguage, 0x407); }},
      {"UserSampa (Sampa haUs, POS NN)\n", [](UnitWriter& w) { return AddUserSampa(w, "haUs", "NN"); }},
      {"Unknown (00000021)\n", [](UnitWriter& w) { return AddU8(w, SpellOut, 1); }},
      {"MsgFinish ()\n", [](UnitWriter& w) { return AddEmpty(w, MsgFinish); }},
      {"MsgPhon (Phon 7F)\n", [](UnitWriter& w) { return AddU8(w, MsgPhon, 0x7F); }},
      {"MsgWord (Offset 6, Length 4)\n", [](UnitWriter& w) { return AddOffsetLength(w, MsgWord, 6, 4); }},
      {"MsgSentence (Offset 120, Length 0)\n", [](UnitWriter& w) { return AddOffsetLength(w, MsgSentence, 120, 0); }},
      {"Unknown (00000035)\n", [](UnitWriter& w) { return AddEmpty(w, MsgSentenceEnd); }},
      {"MsgViseme (AudioOffset: 1024, Visem 0B)\n", [](UnitWriter& w) { return AddViseme(w, 1024, 11); }},
      {"MsgMouth (AudioOffset 8, Mouth=0,128,128,0,0,0,128)\n",
       [](UnitWriter& w) {
         // Eight bytes go in but seven are printed; the 9 at the end must not appear in the line.
         const uint8_t shape[8] = {0, 128, 128, 0, 0, 0, 128, 9};
         return AddMouth(w, 8, shape);
       }},
      {"AudioFormat (SampleRate 44100, BitsPerSample 16, Channels 2)\n",
       [](UnitWriter& w) { return AddAudioFormat(w, 44100, 16, 2); }},
      {"AudioFX (Effect \"Hall(50)\")\n", [](UnitWriter& w) { return AddText(w, AudioFX, "Hall(50)"); }},
      {"AudioSilence (Time 250)\n", [](UnitWriter& w) { return AddS32(w, AudioSilence, 250); }},
      {"PCSentence (Info 0000002E)\n", [](UnitWriter& w) { return AddU32(w, PCSentence, 0x2E); }},
      {"PCIP (Info 00000001)\n", [](UnitWriter& w) { return AddU32(w, PCIP, 1); }},
      {"PCAP (Info 00000102)\n", [](UnitWriter& w) { return AddU32(w, PCAP, 0x102); }},
      {"PCRP (Info FFFFFFFF)\n", [](UnitWriter& w) { return AddU32(w, PCRP, 0xFFFFFFFF); }},
      {"PCWORD (Info 00000000)\n", [](UnitWriter& w) { return AddU32(w, PCWORD, 0); }},
      {"PCAccent (Info 00000001)\n", [](UnitWriter& w) { return AddU32(w, PCAccent, 1); }},
      {"PCFunctional ()\n", [](UnitWriter& w) { return AddEmpty(w, PCFunctional); }},
      {"PCNoAccent ()\n", [](UnitWriter& w) { return AddEmpty(w, PCNoAccent); }},
      {"PCNoMoreAccent ()\n", [](UnitWriter& w) { return AddEmpty(w, PCNoMoreAccent); }},
      {"PCNoIP ()\n", [](UnitWriter& w) { return AddEmpty(w, PCNoIP); }},
      {"PCNoAP ()\n", [](UnitWriter& w) { return AddEmpty(w, PCNoAP); }},
      {"PCNoRP ()\n", [](UnitWriter& w) { return AddEmpty(w, PCNoRP); }},
      {"PCEmphasize ()\n", [](UnitWriter& w) { return AddEmpty(w, PCEmphasize); }},
      {"PCDownStep ()\n", [](UnitWriter& w) { return AddEmpty(w, PCDownStep); }},
      {"PCUpStep ()\n", [](UnitWriter& w) { return AddEmpty(w, PCUpStep); }},
      {"VMBaseVolumeDefault ()\n", [](UnitWriter& w) { return AddEmpty(w, VMBaseVolumeDefault); }},
      {"VMBaseVolume (Type 3, Value -60)\n", [](UnitWriter& w) { return AddVM(w, VMBaseVolume, 3, -60); }},
      {"VMVolume (Type 0, Value 100)\n", [](UnitWriter& w) { return AddVM(w, VMVolume, 0, 100); }},
      {"VMBasePitchDefault ()\n", [](UnitWriter& w) { return AddEmpty(w, VMBasePitchDefault); }},
      {"VMBasePitch (Type 1, Value 1200)\n", [](UnitWriter& w) { return AddVM(w, VMBasePitch, 1, 1200); }},
      {"VMPitch (Type 0, Value 50)\n", [](UnitWriter& w) { return AddVM(w, VMPitch, 0, 50); }},
      {"VMBaseSpeedDefault ()\n", [](UnitWriter& w) { return AddEmpty(w, VMBaseSpeedDefault); }},
      {"VMBaseSpeed (Type 0, Value 90)\n", [](UnitWriter& w) { return AddVM(w, VMBaseSpeed, 0, 90); }},
      {"VMSpeed (Type 128, Value 100)\n", [](UnitWriter& w) { return AddVM(w, VMSpeed, 128, 100); }},
      {"VMBaseIntonationDefault ()\n", [](UnitWriter& w) { return AddEmpty(w, VMBaseIntonationDefault); }},
      {"VMBaseIntonation (Type 0, Value 80)\n", [](UnitWriter& w) { return AddVM(w, VMBaseIntonation, 0, 80); }},
      {"VMIntonation (Type 0, Value 120)\n", [](UnitWriter& w) { return AddVM(w, VMIntonation, 0, 120); }},
      {"VMBaseRoughnessDefault ()\n", [](UnitWriter& w) { return AddEmpty(w, VMBaseRoughnessDefault); }},
      {"VMBaseRoughness (Type 1, Value 10)\n", [](UnitWriter& w) { return AddVM(w, VMBaseRoughness, 1, 10); }},
      {"VMRoughness (Type 1, Value 300)\n", [](UnitWriter& w) { return AddVM(w, VMRoughness, 1, 300); }},
      {"VMRangeDefault ()\n", [](UnitWriter& w) { return AddEmpty(w, VMRangeDefault); }},
      {"VMRangeStart (Type 0, Value 130)\n", [](UnitWriter& w) { return AddVM(w, VMRangeStart, 0, 130); }},
      {"VMRangeBaseStart (Type 0, Value 1)\n", [](UnitWriter& w) { return AddVM(w, VMRangeBaseStart, 0, 1); }},
      {"VMRangeBaseEnd (Type 0, Value 2)\n", [](UnitWriter& w) { return AddVM(w, VMRangeBaseEnd, 0, 2); }},
      {"VMRangeTopStart (Type 0, Value 3)\n", [](UnitWriter& w) { return AddVM(w, VMRangeTopStart, 0, 3); }},
      {"VMRangeTopStop (Type 0, Value 4)\n", [](UnitWriter& w) { return AddVM(w, VMRangeTopStop, 0, 4); }},
      {"VMRangeMin (Type 0, Value -5)\n", [](UnitWriter& w) { return AddVM(w, VMRangeMin, 0, -5); }},
      {"VMRangeMid (Type 0, Value 6)\n", [](UnitWriter& w) { return AddVM(w, VMRangeMid, 0, 6); }},
      {"VMRangeMax (Type 0, Value 65535)\n", [](UnitWriter& w) { return AddVM(w, VMRangeMax, 0, -1); }},
      {"VMRangeDownStep (Type 0, Value 65526)\n", [](UnitWriter& w) { return AddVM(w, VMRangeDownStep, 0, -10); }},
      {"VMRangeUpStep (Type 0, Value -10)\n", [](UnitWriter& w) { return AddVM(w, VMRangeUpStep, 0, -10); }},
      {"VMTone (ToBI: 0x20a0 L+H*)\n", [](UnitWriter& w) { return AddU32(w, VMTone, 0x20A0); }},
      {"VMTone (ToBI: 0x0000 )\n", [](UnitWriter& w) { return AddU32(w, VMTone, 0); }},
      {"VMDefineIP (50)(-30,-50)(80,-10)(-80,0,100)\n",
       [](UnitWriter& w) { return AddDefineIP(w, DefineIP{{50, -30, -50, 80, -10, -80, 0, 100}}); }},
      {"VMDefineAP (150)(67)\n", [](UnitWriter& w) { return AddDefineAP(w, DefineAP{{150, 67}}); }},
      {"Unknown (000000c8)\n", [](UnitWriter& w) { return w.AddRecord(200, "x", 1); }},
  };
  for (const LineCase& c : cases) EXPECT_EQ(LineOf(c.add), c.expected);
}

TEST(RecordTrace, SpeakerLineShowsGuidAndNames) {
  rec::Speaker s;
  s.id = 3;
  // The first three groups of the GUID are stored low byte first: 78 56 34 12 prints as 12345678,
  // BC 9A as 9ABC and F0 DE as DEF0. The last eight bytes print in stored order.
  const uint8_t guid[16] = {0x78, 0x56, 0x34, 0x12, 0xBC, 0x9A, 0xF0, 0xDE, 1, 2, 3, 4, 5, 6, 7, 8};
  std::memcpy(s.guid.bytes, guid, 16);
  s.languageId = 0x407;
  s.gender = 2;
  s.age = 3;
  s.name1 = "Anna";
  s.name2 = "Anna 16k";
  EXPECT_EQ(LineOf([&](UnitWriter& w) { return rec::AddSpeaker(w, s); }),
            "SysSpeaker (ID 3, GUID{12345678-9ABC-DEF0-0102-030405060708}, LanguageID 0407, Gender 2, Age 3, "
            "Name1 \"Anna\", Name2 \"Anna 16k\")\n");
}

TEST(RecordTrace, BookMarkLineShowsTheNameAddressAndSize) {
  UnitWriter w;
  // The size is passed because the name holds zero bytes, at which a C string would end.
  rec::AddBookMark(w, "m\0a\0", 4);
  Record r;
  RecordIterator(w.Info().Data(), w.Info().Length()).First(r);
  char expected[64];
  // The payload starts with the four-byte size, so the name lies at payload + 4. The line shows
  // this address instead of the name's text; 08 is a minimum width, and longer addresses print in
  // full.
  std::snprintf(expected, sizeof expected, "MsgBookMark (Mark %08" PRIXPTR ", Size 4)\n",
                reinterpret_cast<uintptr_t>(r.payload + 4));
  EXPECT_EQ(rec::TraceLine(r), expected);
}

TEST(RecordPayloads, ReadBackWhatWasWrittenAndRefuseShortPayloads) {
  UnitWriter w;
  // The type argument carries both the relative flag and the unit, which Relative() and Unit()
  // take apart again.
  rec::AddVM(w, rec::VMSpeed, rec::VMRelative | 1, -25);
  rec::AddBookMark(w, "mark", 4);
  rec::AddAudioFormat(w, 22050, 8, 1);
  w.AddRecord(rec::MsgWord, "\1\0\0\0", 4);  // too short for offset and length
  RecordIterator it(w.Info().Data(), w.Info().Length());
  Record r;
  ASSERT_TRUE(it.First(r));
  rec::VMValue vm;
  ASSERT_TRUE(rec::ReadVM(r, vm));
  EXPECT_TRUE(vm.Relative());
  EXPECT_EQ(vm.Unit(), 1);
  EXPECT_EQ(vm.value, -25);
  // Records come back in the order they were written, so the reads have to keep that order.
  ASSERT_TRUE(it.Next(r));
  rec::BookMark mark;
  ASSERT_TRUE(rec::ReadBookMark(r, mark));
  // The name was written without a closing zero, so the string is built from pointer and size.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(mark.name), mark.size), "mark");
  ASSERT_TRUE(it.Next(r));
  rec::Format format;
  ASSERT_TRUE(rec::ReadAudioFormat(r, format));
  EXPECT_EQ(format.sampleRate, 22050u);
  EXPECT_EQ(format.bitsPerSample, 8);
  EXPECT_EQ(format.channels, 1);
  ASSERT_TRUE(it.Next(r));
  rec::OffsetLength word;
  // The four bytes present are still read, giving offset 1, and the missing length comes out as 0.
  // A caller therefore has to go by the result and not by the fields.
  EXPECT_FALSE(rec::ReadOffsetLength(r, word));
  EXPECT_EQ(word.offset, 1);
  EXPECT_EQ(word.length, 0);
  // A refused payload does not disturb the walk; it ends here because the fourth record was the
  // last.
  EXPECT_FALSE(it.Next(r));
}

TEST(RecordPayloads, BookMarkClaimingMoreThanItsPayloadIsRefused) {
  UnitWriter w;
  // The size field says 0x10 = 16 bytes, but only 6 - 4 = 2 follow it. The name has to be null
  // after the refusal, so that no pointer to a cut-off name gets out.
  w.AddRecord(rec::MsgBookMark, "\x10\0\0\0ab", 6);
  Record r;
  RecordIterator(w.Info().Data(), w.Info().Length()).First(r);
  rec::BookMark mark;
  EXPECT_FALSE(rec::ReadBookMark(r, mark));
  EXPECT_EQ(mark.name, nullptr);
}

}  // namespace
}  // namespace snv
