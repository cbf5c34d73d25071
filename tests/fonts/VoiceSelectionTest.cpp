/*
 * Checks how the engine catalogues font files and how selecting a voice or component loads files
 * and sets what each module uses. The tests build a font in memory, write it into the fixture's
 * directory and scan it, which fills the catalogue but loads nothing. A selection by entry or by
 * alias then loads the file and works through the voice's requirements, each a chunk id plus a
 * UUID. Results are read back from the catalogue's entry states and from the modules' current
 * components. Scanning must come first, because selection finds voices and the files of their
 * requirements through the catalogue.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/fonts/Component.h"
#include "engine/chain/MainBase.h"
#include "engine/prosody/IntonationBase.h"
#include "engine/signal/AudioFXBase.h"
#include "engine/text/PhonFXBase.h"
#include "tests/fonts/FontFiles.h"

namespace snv {
namespace {

const ChunkId FONT = MakeChunkId("FONT");
const ChunkId PHFX = MakeChunkId("PHFX");
const ChunkId INTO = MakeChunkId("INTO");
const ChunkId AUFX = MakeChunkId("AUFX");

// Component UUIDs start with these bytes; voices with 0xF0 and up.
constexpr uint8_t Rules = 0x01, RulesB = 0x02, Tones = 0x03, Hall = 0x04, Dry = 0x05, Foreign = 0x06;
// EntryOf compares just this first byte, so two entries in one catalogue must not share it.
constexpr uint8_t Anna = 0xF1, Bernd = 0xF2, Clara = 0xF3;

// Googletest builds a new fixture for each test, so engine_ starts with an empty catalogue and no
// test sees components loaded by another.
class VoiceSelection : public FontDirectoryTest {
 protected:
  // These three accessors rest on the module's position in the chain. The static_cast does not
  // check the type, so the indices must be changed along with the module order.
  PhonFXBase& PhonFX() { return *static_cast<PhonFXBase*>(engine_.Modules()[4]); }
  IntonationBase& Intonation() { return *static_cast<IntonationBase*>(engine_.Modules()[5]); }
  AudioFXBase& AudioFX() { return *static_cast<AudioFXBase*>(engine_.Modules()[8]); }

  // Returns a reference to the first entry whose UUID starts with the given byte, in catalogue
  // order.
  const CatalogueEntry& EntryOf(uint8_t first) {
    for (const CatalogueEntry& entry : engine_.Catalogue())
      if (entry.uuid.bytes[0] == first) return entry;
    // ADD_FAILURE marks the test as failed but lets it run on, so a reference must still be
    // returned. The static entry outlives the call and serves for that.
    ADD_FAILURE() << "no entry " << int{first};
    static CatalogueEntry none;
    return none;
  }
  // Looks the entry up again on each call, so a state compared after a selection is the one the
  // catalogue holds then.
  uint32_t StateOf(uint8_t first) { return EntryOf(first).State(); }

  // Two voices over shared rules, each with its own effect preset.
  FontWriter TwoVoiceFont() {
    // The order of these calls is the order of the chunks in the file, which the catalogue test
    // expects back entry by entry.
    FontWriter font = NewFont();
    FontWriter::AddComponent(font.Body(), PHFX, MakeTestUuid(Rules), "Regeln", {1});
    FontWriter::AddComponent(font.Body(), INTO, MakeTestUuid(Tones), "Toene", {0, 0, 0, 0, 0});  // five empty tables
    FontWriter::AddComponent(font.Body(), AUFX, MakeTestUuid(Hall), "Hall", {3});
    FontWriter::AddComponent(font.Body(), AUFX, MakeTestUuid(Dry), "Trocken", {4});
    FontWriter::AddVoice(font.Body(), MakeTestUuid(Anna), "Sonvel Anna", "anna", FlagFemale | FlagAdult,
                         {{PHFX, MakeTestUuid(Rules)}, {INTO, MakeTestUuid(Tones)}, {AUFX, MakeTestUuid(Hall)}});
    // Bernd names no INTO component, and his alias has a capital letter while Anna's has none, so
    // lookups by name meet stored aliases of both kinds.
    FontWriter::AddVoice(font.Body(), MakeTestUuid(Bernd), "Sonvel Bernd", "Bernd", FlagMale | FlagSenior,
                         {{PHFX, MakeTestUuid(Rules)}, {AUFX, MakeTestUuid(Dry)}});
    return font;
  }

  MainBase engine_;
};

TEST_F(VoiceSelection, ScanningCataloguesEveryComponentInFileOrder) {
  engine_.ScanFontFile(Write("two.snv", TwoVoiceFont()));
  std::vector<std::string> names;
  // Joining id, name and alias lets one comparison cover both content and order. A component has
  // no alias, so its text ends in a colon, as in "PHFX:Regeln:".
  for (const CatalogueEntry& entry : engine_.Catalogue())
    names.push_back(ChunkIdText(entry.componentId) + ":" + entry.name + ":" + entry.alias);
  EXPECT_EQ(names, (std::vector<std::string>{"PHFX:Regeln:", "INTO:Toene:", "AUFX:Hall:", "AUFX:Trocken:",
                                             "FONT:Sonvel Anna:anna", "FONT:Sonvel Bernd:Bernd"}));
  // Four components and two voices make six entries.
  EXPECT_EQ(engine_.EntryCount(), 6u);
  EXPECT_EQ(engine_.VoiceCount(), 2u);
  for (const CatalogueEntry& entry : engine_.Catalogue()) EXPECT_EQ(entry.State(), EntryInFileOnly);
  // The lowest bit is expected in addition to the two flags that TwoVoiceFont passes for Anna.
  EXPECT_EQ(EntryOf(Anna).flags, FlagFemale | FlagAdult | 1);
}

TEST_F(VoiceSelection, SelectingAVoiceLoadsItsFileAndMakesItsComponentsCurrent) {
  engine_.ScanFontFile(Write("two.snv", TwoVoiceFont()));
  ASSERT_EQ(engine_.SelectVoice(EntryOf(Anna)), 1);
  EXPECT_EQ(StateOf(Anna), EntryInFileOnly) << "no module holds FONT components";
  EXPECT_EQ(StateOf(Rules), EntryLoadedCurrent);
  EXPECT_EQ(StateOf(Tones), EntryLoadedCurrent);
  EXPECT_EQ(StateOf(Hall), EntryLoadedCurrent);
  EXPECT_EQ(StateOf(Dry), EntryLoaded) << "loaded with the file, not required by Anna";
  EXPECT_EQ(AudioFX().Components().Current()->name, "Hall");

  // Switching voices moves the current mark from Hall to Dry. Hall stays loaded and merely stops
  // being current.
  ASSERT_EQ(engine_.SelectVoiceByName("bernd", 0, 0, 0), 1);
  EXPECT_EQ(AudioFX().Components().Current()->name, "Trocken");
  EXPECT_EQ(StateOf(Dry), EntryLoadedCurrent);
  EXPECT_EQ(StateOf(Hall), EntryLoaded);
}

TEST_F(VoiceSelection, ByNameMatchesTheAliasInAnyCaseButNotTheName) {
  engine_.ScanFontFile(Write("two.snv", TwoVoiceFont()));
  struct Case {
    const char* name;
    int selected;
  };
  // "ann" and "annax" are one letter short and one too long, so a prefix match in either direction
  // would fail here.
  for (Case c : {Case{"ANNA", 1}, Case{"aNnA", 1}, Case{"bernd", 1}, Case{"Sonvel Anna", 0}, Case{"ann", 0},
                 Case{"annax", 0}}) {
    // A new engine for each case keeps an earlier successful selection from influencing the next
    // result.
    MainBase engine;
    engine.ScanFontFile(PathOf("two.snv"));
    EXPECT_EQ(engine.SelectVoiceByName(c.name, 0, 0, 0), c.selected) << c.name;
  }
  EXPECT_EQ(engine_.SelectVoiceByName(nullptr, 0, 0, 0), 0);
}

TEST_F(VoiceSelection, TheFirstFileScannedSuppliesAUuidFoundInTwoFiles) {
  FontWriter first = NewFont();
  FontWriter::AddComponent(first.Body(), PHFX, MakeTestUuid(Rules), "aus der ersten Datei", {1});
  FontWriter second = NewFont();
  FontWriter::AddComponent(second.Body(), PHFX, MakeTestUuid(Rules), "aus der zweiten Datei", {2});
  FontWriter::AddVoice(second.Body(), MakeTestUuid(Anna), "Anna", "anna", 0, {{PHFX, MakeTestUuid(Rules)}});
  // The file names sort in the opposite order to the scans, so a catalogue that went by name
  // instead of scan order would pick the wrong file.
  engine_.ScanFontFile(Write("b-first.snv", first));
  engine_.ScanFontFile(Write("a-second.snv", second));

  // The shared rules count once and Anna is the second entry.
  ASSERT_EQ(engine_.EntryCount(), 2u);
  EXPECT_EQ(engine_.Catalogue()[0].name, "aus der ersten Datei");
  // The entry is a component, not a voice: SelectVoice takes either and makes the component
  // current in its module.
  ASSERT_EQ(engine_.SelectVoice(engine_.Catalogue()[0]), 1);
  EXPECT_EQ(PhonFX().Components().Current()->name, "aus der ersten Datei");
}

TEST_F(VoiceSelection, RequirementsMissingEverywhereOrNamingFontAreSkipped) {
  FontWriter other = NewFont();
  FontWriter::AddComponent(other.Body(), PHFX, MakeTestUuid(Foreign), "fremd", {9});
  // Clara shares her file with the Foreign component. Following the FONT requirement would load
  // that file, and Foreign's state would show it.
  FontWriter::AddVoice(other.Body(), MakeTestUuid(Clara), "Clara", "clara", 0, {});
  FontWriter font = NewFont();
  FontWriter::AddComponent(font.Body(), AUFX, MakeTestUuid(Hall), "Hall", {3});
  FontWriter::AddVoice(font.Body(), MakeTestUuid(Anna), "Anna", "anna", 0,
                       {{FONT, MakeTestUuid(Clara)},   // another voice: skipped
                        {PHFX, MakeTestUuid(0x7E)},    // nowhere to be found
                        {AUFX, MakeTestUuid(Hall)}});  // still selected
  ChunkNode* voice = font.Body().FindChild(FONT);
  // Three bytes cannot even hold the four-character chunk id that a requirement names.
  FontWriter::AddLeaf(*voice, MakeChunkId("REQU"), "AUF", 3);  // damaged: skipped
  engine_.ScanFontFile(Write("other.snv", other));
  engine_.ScanFontFile(Write("anna.snv", font));

  ASSERT_EQ(engine_.SelectVoiceByName("anna", 0, 0, 0), 1);
  EXPECT_EQ(StateOf(Hall), EntryLoadedCurrent);
  EXPECT_EQ(StateOf(Foreign), EntryInFileOnly) << "the FONT requirement loaded no other file";
  // An empty module shows that neither the unknown UUID nor Foreign put anything into it.
  EXPECT_EQ(PhonFX().Components().Count(), 0u);
}

TEST_F(VoiceSelection, AComponentInAnotherFileIsLoadedFromThere) {
  FontWriter shared = NewFont();
  FontWriter::AddComponent(shared.Body(), PHFX, MakeTestUuid(Rules), "Regeln", {1});
  FontWriter::AddComponent(shared.Body(), PHFX, MakeTestUuid(RulesB), "andere Regeln", {2});
  // Another voice in the shared file must not take over while it loads.
  FontWriter::AddVoice(shared.Body(), MakeTestUuid(Clara), "Clara", "clara", 0, {{PHFX, MakeTestUuid(RulesB)}});
  FontWriter voice = NewFont();
  FontWriter::AddVoice(voice.Body(), MakeTestUuid(Anna), "Anna", "anna", 0, {{PHFX, MakeTestUuid(Rules)}});
  engine_.ScanFontFile(Write("shared.snv", shared));
  engine_.ScanFontFile(Write("voice.snv", voice));

  ASSERT_EQ(engine_.SelectVoiceByName("anna", 0, 0, 0), 1);
  EXPECT_EQ(StateOf(Rules), EntryLoadedCurrent) << "selected after its file was loaded";
  // RulesB follows Rules in the file and is what Clara requires, so it would be current if either
  // the last component loaded or the other voice had won.
  EXPECT_EQ(StateOf(RulesB), EntryLoaded);
}

TEST_F(VoiceSelection, AVoiceRequiringAComponentItsOwnLoadingDroppedGetsItBack) {
  // The FONT chunk's UnloadAll drops the TXFX component taken just before
  // it; selecting it again must not load the file from within itself.
  const ChunkId TXFX = MakeChunkId("TXFX");
  FontWriter font = NewFont();
  FontWriter::AddComponent(font.Body(), TXFX, MakeTestUuid(Rules), "Textregeln", {'[', 'A', 't', 'o', 'm', 'e', ']', 0xFF});
  FontWriter::AddComponent(font.Body(), AUFX, MakeTestUuid(Hall), "Hall", {3});
  // The voice has to follow the TXFX component in the file, otherwise its loading would have
  // nothing to drop.
  FontWriter::AddVoice(font.Body(), MakeTestUuid(Anna), "Anna", "anna", 0,
                       {{TXFX, MakeTestUuid(Rules)}, {AUFX, MakeTestUuid(Hall)}});
  engine_.ScanFontFile(Write("self.snv", font));

  ASSERT_EQ(engine_.SelectVoiceByName("anna", 0, 0, 0), 1);
  EXPECT_EQ(StateOf(Rules), EntryLoadedCurrent);
  EXPECT_EQ(StateOf(Hall), EntryLoadedCurrent);
}

TEST_F(VoiceSelection, ARequirementNoModuleTakesFromTheFileBeingLoadedEnds) {
  FontWriter font = NewFont();
  // XTRA stays in the file-only state even after its file is loaded. A selection that loaded the
  // file for each entry in that state would start over without end.
  FontWriter::AddComponent(font.Body(), MakeChunkId("XTRA"), MakeTestUuid(Foreign), "Extra", {1});
  FontWriter::AddComponent(font.Body(), AUFX, MakeTestUuid(Hall), "Hall", {3});
  FontWriter::AddVoice(font.Body(), MakeTestUuid(Anna), "Anna", "anna", 0,
                       {{MakeChunkId("XTRA"), MakeTestUuid(Foreign)}, {AUFX, MakeTestUuid(Hall)}});
  engine_.ScanFontFile(Write("self.snv", font));

  ASSERT_EQ(engine_.SelectVoiceByName("anna", 0, 0, 0), 1);
  EXPECT_EQ(StateOf(Foreign), EntryInFileOnly);
  EXPECT_EQ(StateOf(Hall), EntryLoadedCurrent) << "the requirements after it are still selected";
}

TEST_F(VoiceSelection, AFileLoadedForALaterRequirementDoesNotTakeOverAnEarlierOne) {
  FontWriter rules = NewFont();
  FontWriter::AddComponent(rules.Body(), PHFX, MakeTestUuid(Rules), "Regeln", {1});
  FontWriter effects = NewFont();
  FontWriter::AddComponent(effects.Body(), AUFX, MakeTestUuid(Hall), "Hall", {3});
  FontWriter::AddComponent(effects.Body(), PHFX, MakeTestUuid(RulesB), "andere Regeln", {2});
  FontWriter voice = NewFont();
  // The order of the requirements matters: Rules is selected first, then effects.snv is loaded for
  // Hall and brings RulesB into the same module. Rules must still be current afterwards.
  FontWriter::AddVoice(voice.Body(), MakeTestUuid(Anna), "Anna", "anna", 0,
                       {{PHFX, MakeTestUuid(Rules)}, {AUFX, MakeTestUuid(Hall)}});
  engine_.ScanFontFile(Write("rules.snv", rules));
  engine_.ScanFontFile(Write("effects.snv", effects));
  engine_.ScanFontFile(Write("voice.snv", voice));

  ASSERT_EQ(engine_.SelectVoiceByName("anna", 0, 0, 0), 1);
  EXPECT_EQ(StateOf(Rules), EntryLoadedCurrent);
  EXPECT_EQ(StateOf(RulesB), EntryLoaded);
  EXPECT_EQ(StateOf(Hall), EntryLoadedCurrent);
}

TEST_F(VoiceSelection, AFileThatNoLongerLoadsLeavesTheStateAt1) {
  std::string path = Write("gone.snv", TwoVoiceFont());
  engine_.ScanFontFile(path);
  // The catalogue keeps the entries after the file is gone, so the voice can still be found and
  // selected.
  std::filesystem::remove(path);
  EXPECT_EQ(engine_.LoadFontFile(path), 0);
  // The answer is 1 although nothing could be loaded, so the result alone does not prove that the
  // components are there. The state does.
  EXPECT_EQ(engine_.SelectVoice(EntryOf(Anna)), 1);
  EXPECT_EQ(StateOf(Rules), EntryInFileOnly);
}

TEST_F(VoiceSelection, AVoiceWithoutAliasIsNotTakenButTheOtherChunksAre) {
  FontWriter font = NewFont();
  FontWriter::AddComponent(font.Body(), AUFX, MakeTestUuid(Hall), "Hall", {3});
  // Built chunk by chunk so that no alias chunk is written at all.
  ChunkNode& voice = FontWriter::AddContainer(font.Body(), FONT);
  FontWriter::AddUuid(voice, ChunkIdUUID, MakeTestUuid(Anna));
  FontWriter::AddRawText(voice, ChunkIdVERS, "0100");
  FontWriter::AddText(voice, ChunkIdNAME, "Anna");
  // Placed behind the incomplete voice to show that loading goes on past it.
  FontWriter::AddComponent(font.Body(), PHFX, MakeTestUuid(Rules), "Regeln", {1});
  std::string path = Write("noalias.snv", font);
  engine_.ScanFontFile(path);

  EXPECT_EQ(engine_.LoadFontFile(path), 1) << "the component chunks were taken";
  // The file was loaded directly and not through a selection, so the entry states are brought up
  // to date before they are read.
  engine_.RefreshStates();
  // Both are current though no voice was selected: loading by itself can make a component current.
  EXPECT_EQ(StateOf(Hall), EntryLoadedCurrent);
  EXPECT_EQ(StateOf(Rules), EntryLoadedCurrent);
}

TEST_F(VoiceSelection, ReleaseAndQueryGoThroughTheChain) {
  engine_.ScanFontFile(Write("two.snv", TwoVoiceFont()));
  ASSERT_EQ(engine_.SelectVoiceByName("anna", 0, 0, 0), 1);
  // The answers differ by state: 3 for a current component, 2 for one that is just loaded, 0 for a
  // voice, which no module holds.
  EXPECT_EQ(engine_.QueryVoice(EntryOf(Hall)), 3);
  EXPECT_EQ(engine_.QueryVoice(EntryOf(Dry)), 2);
  EXPECT_EQ(engine_.QueryVoice(EntryOf(Anna)), 0);
  EXPECT_EQ(engine_.ReleaseVoice(EntryOf(Dry)), 0) << "not current";
  EXPECT_EQ(engine_.ReleaseVoice(EntryOf(Hall)), 1);
  // Releasing removes the component from its module altogether instead of only taking away the
  // current mark.
  EXPECT_EQ(StateOf(Hall), EntryInFileOnly);
}

TEST_F(VoiceSelection, LoadFontsScansOnlyFontFilesAndEachPathOnce) {
  Write("two.snv", TwoVoiceFont());
  FontWriter extra = NewFont();
  FontWriter::AddComponent(extra.Body(), PHFX, MakeTestUuid(Foreign), "fremd", {9});
  // The extension matches in capitals too, while the same content under .txt is passed over.
  Write("EXTRA.SNV", extra);
  Write("ignored.txt", extra);
  // Has the right extension but ends after four bytes, so it must not enter the file list. The
  // directory below must not either.
  WriteBytes("broken.snv", {'S', 'N', 'V', 0});
  std::filesystem::create_directory(directory_ / "folder.snv");

  // The answer is 0 even though two files were taken, so it is no count of files. The file list
  // and the entry count show the outcome: six entries from two.snv and one from EXTRA.SNV.
  EXPECT_EQ(engine_.LoadFonts(directory_.string()), 0);
  EXPECT_EQ(engine_.Fonts().Files().size(), 2u);
  EXPECT_EQ(engine_.EntryCount(), 7u);
  // Scanning a known path again still answers 1.
  EXPECT_EQ(engine_.ScanFontFile(PathOf("two.snv")), 1);
  EXPECT_EQ(engine_.Fonts().Files().size(), 2u) << "a path already in the list is skipped";

  MainBase elsewhere;
  // A missing folder gives the same 0 as the successful call above, so only the empty catalogue
  // tells them apart.
  EXPECT_EQ(elsewhere.LoadFonts(PathOf("no-such-folder")), 0);
  EXPECT_EQ(elsewhere.EntryCount(), 0u);
}

TEST_F(VoiceSelection, ACatalogueWithoutVoicesCountsNone) {
  FontWriter font = NewFont();
  FontWriter::AddComponent(font.Body(), PHFX, MakeTestUuid(Rules), "Regeln", {1});
  FontWriter::AddComponent(font.Body(), AUFX, MakeTestUuid(Hall), "Hall", {3});
  engine_.ScanFontFile(Write("parts.snv", font));
  EXPECT_EQ(engine_.EntryCount(), 2u);
  // Only FONT entries count as voices, so two components give two entries and no voice.
  EXPECT_EQ(engine_.VoiceCount(), 0u);
}

}  // namespace
}  // namespace snv
