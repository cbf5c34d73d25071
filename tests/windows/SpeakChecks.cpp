/*
 * Drives the engine's Speak with chains of text, bookmark and phoneme fragments and looks at what
 * reaches a recording site. A check builds its fragments, gives the engine a site and then reads
 * the site's events and counters. CheckSpeakStreams is different: it calls no engine but reads the
 * trace the calls in CheckSpeak left behind. Its expected units therefore depend on the exact
 * number, order and settings of those calls, and the two must change together.
 */
#include "tests/windows/SpeakChecks.h"

#include <cwchar>
#include <vector>

#include "tests/windows/ClientText.h"
#include "tests/windows/EngineTrace.h"
#include "tests/windows/RecordingSite.h"

namespace {

// Speak calls after the first two, each changing the speed and pitch: the
// fragment's rate, the site's rate and the middle pitch, and the VMSpeed
// and VMPitch values they must give.
struct ProsodyCase {
  LONG rateAdjust;
  LONG siteRate;
  LONG middleAdjust;
  int speed;
  int pitch;
};
// The fragment's and the site's rate act together: -10 and 10 in the third row cancel out to the
// normal speed of 100. The fourth row asks for the same values as the third, so it must send no
// prosody. CheckSpeak speaks the rows in this order, and CheckSpeakStreams needs the order to know
// the values that came before.
constexpr ProsodyCase kProsodyCases[] = {
    {-10, -10, -10, 0, 0},
    {10, 10, 10, 400, 100},
    {-10, 10, 0, 100, 50},
    {0, 0, 0, 100, 50},
};

// The fragment points at the caller's text without copying it, so the text must live until Speak
// returns. The language 0x407 is German, which the trace shows as "LanguageID 0407", and "Hallo"
// gives the sentence record its length of 5.
SPVTEXTFRAG SpeakFragment(const wchar_t* text) {
  SPVTEXTFRAG fragment{};
  fragment.State.eAction = SPVA_Speak;
  fragment.State.LangID = 0x407;
  fragment.State.Volume = 100;
  fragment.pTextStart = text;
  fragment.ulTextLen = static_cast<ULONG>(std::wcslen(text));
  fragment.ulTextSrcOffset = 0;
  return fragment;
}

// Bookmarks are chained with text in the same list. As in SpeakFragment, the name is only pointed
// at and must outlive the Speak call.
SPVTEXTFRAG BookmarkFragment(const wchar_t* name) {
  SPVTEXTFRAG fragment{};
  fragment.State.eAction = SPVA_Bookmark;
  fragment.State.Volume = 100;
  fragment.pTextStart = name;
  fragment.ulTextLen = static_cast<ULONG>(std::wcslen(name));
  return fragment;
}

// Every event carries as its offset the audio bytes written before it.
void CheckEventOffsets(Checks& checks, const RecordingSite& site, const std::string& what) {
  // Compares two independent counts: the offset the engine wrote into the event and the bytes the
  // site had received when the event came.
  for (const RecordingSite::Event& event : site.Events()) {
    checks.ExpectEqual(static_cast<long long>(event.event.ullAudioStreamOffset),
                       static_cast<long long>(event.bytesBefore), what + ": event offset is the bytes written");
    checks.ExpectEqual(event.event.ulStreamNum, 0, what + ": stream number");
  }
}

}  // namespace

// The first output format; announces it to the engine as SAPI's call does.
void CheckOutputFormat(Checks& checks, ISpTTSEngine* engine) {
  GUID formatId{};
  WAVEFORMATEX* wave = nullptr;
  HRESULT hr = engine->GetOutputFormat(nullptr, nullptr, &formatId, &wave);
  if (!checks.ExpectResult(hr, S_OK, "GetOutputFormat")) return;
  checks.Expect(IsEqualGUID(formatId, SPDFID_WaveFormatEx), "the format is a WAVEFORMATEX");
  if (!checks.Expect(wave != nullptr, "a wave format is returned")) return;
  checks.ExpectEqual(wave->wFormatTag, WAVE_FORMAT_PCM, "PCM");
  checks.ExpectEqual(wave->nSamplesPerSec, 44100, "44.1 kHz");
  checks.ExpectEqual(wave->wBitsPerSample, 16, "16 bits");
  checks.Expect(wave->nChannels == 1 || wave->nChannels == 2, "mono or stereo");
  // A 16-bit sample takes 2 bytes, so mono gives a block of 2 and 88200 bytes per second, stereo 4
  // and 176400.
  checks.ExpectEqual(wave->nBlockAlign, wave->nChannels * 2, "block align");
  checks.ExpectEqual(wave->nAvgBytesPerSec, 44100LL * wave->nChannels * 2, "bytes per second");
  checks.ExpectEqual(wave->cbSize, 0, "no extra bytes");
  // The engine allocates the format and the caller frees it, with COM's task allocator.
  CoTaskMemFree(wave);

  checks.ExpectResult(engine->GetOutputFormat(nullptr, nullptr, nullptr, &wave), E_INVALIDARG,
                      "GetOutputFormat without a format id pointer");
  checks.ExpectResult(engine->GetOutputFormat(nullptr, nullptr, &formatId, nullptr), E_INVALIDARG,
                      "GetOutputFormat without a wave format pointer");
}

// Makes six Speak calls: the same chain twice, then one call per prosody case without a bookmark.
// CheckSpeakStreams expects their units in just this order, so a call added or moved here changes
// its table too.
void CheckSpeak(Checks& checks, ISpTTSEngine* engine) {
  const wchar_t* text = L"Hallo";
  SPVTEXTFRAG bookmark = BookmarkFragment(L"Marke1");
  SPVTEXTFRAG speak = SpeakFragment(text);
  speak.pNext = &bookmark;

  RecordingSite site;
  HRESULT hr = engine->Speak(0, SPDFID_WaveFormatEx, nullptr, &speak, &site);
  // Both success codes are accepted here and in the other checks that really speak.
  checks.Expect(hr == S_OK || hr == S_FALSE, "Speak returns S_OK or S_FALSE");
  checks.Expect(site.ActionCalls() > 0, "Speak asks the site for actions");
  checks.Expect(site.SettingCalls() > 0, "Speak reads the site's rate and volume");
  CheckEventOffsets(checks, site, "Speak");
  int bookmarks = 0;
  for (const RecordingSite::Event& event : site.Events()) {
    if (event.event.eEventId != SPEI_TTS_BOOKMARK) continue;
    ++bookmarks;
    checks.ExpectEqual(event.event.elParamType, SPET_LPARAM_IS_STRING, "the bookmark's name is a string");
    checks.ExpectEqual(Narrow(event.text), "Marke1", "the bookmark's name");
    // "Marke1" has six characters.
    checks.ExpectEqual(static_cast<long long>(event.event.wParam), 6, "the bookmark's length in characters");
  }
  checks.ExpectEqual(bookmarks, 1, "one bookmark event");
  // The site starts with one reference of its own, so 1 means that what the engine added it also
  // released.
  checks.ExpectEqual(site.References(), 1, "the engine lets go of the site");

  // The same text again: the prosody is sent only when it changes.
  RecordingSite again;
  hr = engine->Speak(0, SPDFID_WaveFormatEx, nullptr, &speak, &again);
  checks.Expect(hr == S_OK || hr == S_FALSE, "the second Speak returns S_OK or S_FALSE");
  CheckEventOffsets(checks, again, "second Speak");

  for (const ProsodyCase& row : kProsodyCases) {
    SPVTEXTFRAG changed = SpeakFragment(text);
    changed.State.RateAdj = row.rateAdjust;
    changed.State.PitchAdj.MiddleAdj = row.middleAdjust;
    // A fresh site for each case, so that the rate set for one does not carry over to the next.
    RecordingSite rated;
    rated.SetRate(row.siteRate);
    hr = engine->Speak(0, SPDFID_WaveFormatEx, nullptr, &changed, &rated);
    checks.Expect(hr == S_OK || hr == S_FALSE, "Speak with rate " + std::to_string(row.rateAdjust));
  }
}

// Bookmark names reach the site as UTF-16 text of at most 255 characters,
// and phonemes as events that name the one before.
void CheckBookmarksAndPhonemes(Checks& checks, ISpTTSEngine* engine) {
  std::wstring longName;
  // 300 characters, running through A to Z again and again, exceed the limit of 255; with varying
  // letters a cut in the wrong place would show.
  for (int i = 0; i < 300; ++i) longName.push_back(static_cast<wchar_t>(L'A' + i % 26));
  // The empty name must still give an event, with length 0, and the name with two non-ASCII
  // letters must count characters, not bytes: 5.
  const std::wstring names[] = {L"Marke1", L"", L"Gr\u00F6\u00DFe", longName};
  std::vector<SPVTEXTFRAG> fragments;
  for (const std::wstring& name : names) fragments.push_back(BookmarkFragment(name.c_str()));
  // The zero ends the list, so three phonemes are expected.
  SPPHONEID phones[] = {5, 7, 0x1234, 0};
  SPVTEXTFRAG pronounce{};
  pronounce.State.eAction = SPVA_Pronounce;
  pronounce.State.Volume = 100;
  pronounce.State.pPhoneIds = phones;
  fragments.push_back(pronounce);
  // Linked only once the vector is complete: push_back may move the elements, and pointers taken
  // earlier would then lead to freed memory.
  for (size_t i = 0; i + 1 < fragments.size(); ++i) fragments[i].pNext = &fragments[i + 1];

  RecordingSite site;
  HRESULT hr = engine->Speak(0, SPDFID_WaveFormatEx, nullptr, fragments.data(), &site);
  checks.Expect(hr == S_OK || hr == S_FALSE, "Speak with bookmarks and phonemes");
  std::vector<std::wstring> marks;
  std::vector<RecordingSite::Event> phonemes;
  for (const RecordingSite::Event& event : site.Events()) {
    if (event.event.eEventId == SPEI_TTS_BOOKMARK) {
      marks.push_back(event.text);
      checks.ExpectEqual(static_cast<long long>(event.event.wParam), static_cast<long long>(event.text.size()),
                         "a bookmark's length is its name's characters");
    }
    if (event.event.eEventId == SPEI_PHONEME) phonemes.push_back(event);
  }
  // The loop below indexes names and marks side by side, so it runs only when the counts agree.
  if (checks.ExpectEqual(static_cast<long long>(marks.size()), 4, "one event per bookmark")) {
    for (size_t i = 0; i < 4; ++i) {
      checks.Expect(marks[i] == names[i].substr(0, 255), "bookmark " + std::to_string(i + 1) + "'s name");
    }
  }
  // The engine's phonemes are one byte: 0x1234 arrives as 0x34.
  const WPARAM expected[] = {5, 7, 0x34};
  if (checks.ExpectEqual(static_cast<long long>(phonemes.size()), 3, "one event per phoneme")) {
    for (size_t i = 0; i < 3; ++i) {
      checks.ExpectEqual(static_cast<long long>(phonemes[i].event.wParam & 0xFFFF), static_cast<long long>(expected[i]),
                         "phoneme " + std::to_string(i + 1));
      checks.ExpectEqual(static_cast<long long>(phonemes[i].event.lParam),
                         i == 0 ? 0 : static_cast<long long>(expected[i - 1]), "the phoneme before it");
    }
    checks.ExpectEqual(static_cast<long long>(phonemes[0].event.wParam >> 16), 10, "the first phoneme's duration");
  }
  CheckEventOffsets(checks, site, "bookmarks and phonemes");
}

void CheckSpeakArguments(Checks& checks, ISpTTSEngine* engine) {
  SPVTEXTFRAG speak = SpeakFragment(L"Hallo");
  // One site serves all three calls, so the counts at the end cover them together and a single
  // stray call would show. The first call passes no fragments, the second no site, and the third
  // has the purge flag and otherwise good arguments.
  RecordingSite site;
  checks.ExpectResult(engine->Speak(0, SPDFID_WaveFormatEx, nullptr, nullptr, &site), E_INVALIDARG,
                      "Speak without fragments");
  checks.ExpectResult(engine->Speak(0, SPDFID_WaveFormatEx, nullptr, &speak, nullptr), E_INVALIDARG,
                      "Speak without a site");
  // With the purge flag the engine reports success but is expected to speak nothing, not even the
  // valid fragment it is given.
  checks.ExpectResult(engine->Speak(SPF_PURGEBEFORESPEAK, SPDFID_WaveFormatEx, nullptr, &speak, &site), S_OK,
                      "Speak with the purge flag");
  checks.ExpectEqual(site.ActionCalls() + site.SettingCalls() + site.Writes(), 0,
                     "the purge flag and bad arguments leave the site alone");
  checks.ExpectEqual(static_cast<long long>(site.Events().size()), 0, "no events without speaking");
}

void CheckAbort(Checks& checks, ISpTTSEngine* engine) {
  // Forty sentences, each followed by a bookmark: the bookmarks are the
  // events that reach the site whatever the voice.
  std::vector<std::wstring> texts;
  std::vector<std::wstring> marks;
  for (int i = 0; i < 40; ++i) {
    texts.push_back(L"Das ist Satz Nummer " + std::to_wstring(i) + L".");
    marks.push_back(L"Satz " + std::to_wstring(i));
  }
  // The pointers are taken only after both string vectors are full. A growing vector may move its
  // strings, and a short one such as "Satz 1" can keep its characters inside the object, so an
  // earlier pointer could be left behind.
  std::vector<SPVTEXTFRAG> fragments;
  for (size_t i = 0; i < texts.size(); ++i) {
    fragments.push_back(SpeakFragment(texts[i].c_str()));
    fragments.push_back(BookmarkFragment(marks[i].c_str()));
  }
  // Sentences and bookmarks alternate in one chain of 80 fragments, linked after the last
  // push_back so that the addresses stay good.
  for (size_t i = 0; i + 1 < fragments.size(); ++i) fragments[i].pNext = &fragments[i + 1];

  // Asked to abort at once: nothing reaches the site.
  RecordingSite atOnce;
  atOnce.AbortFromCall(0);
  HRESULT hr = engine->Speak(0, SPDFID_WaveFormatEx, nullptr, fragments.data(), &atOnce);
  checks.ExpectResult(hr, S_OK, "Speak aborted at once");
  checks.ExpectEqual(atOnce.Writes(), 0, "an aborted Speak writes nothing");
  checks.ExpectEqual(static_cast<long long>(atOnce.Events().size()), 0, "an aborted Speak sends no events");

  // Asked to abort once output has begun: nothing more after the answer.
  RecordingSite midway;
  // The site answers abort as soon as it holds one event, so the first bookmark can arrive but the
  // second must not.
  midway.AbortAfterEvents(1);
  hr = engine->Speak(0, SPDFID_WaveFormatEx, nullptr, fragments.data(), &midway);
  checks.Expect(hr == S_OK || hr == S_FALSE, "Speak aborted midway returns");
  // Without this the counts below could be right merely because the engine never asked after the
  // first event.
  checks.Expect(midway.AbortAnswered(), "the site asked to abort after the first event");
  checks.ExpectEqual(static_cast<long long>(midway.Events().size()), 1, "only the event before the abort arrives");
  checks.ExpectEqual(midway.WritesAfterAbort(), 0, "no Write after the site asked to abort");
  CheckEventOffsets(checks, midway, "aborted Speak");

  // The engine speaks again after an abort.
  RecordingSite after;
  // A lone bookmark is enough to show that no abort state is left over, and it gives its event
  // without depending on the voice's audio.
  SPVTEXTFRAG bookmark = BookmarkFragment(L"Danach");
  hr = engine->Speak(0, SPDFID_WaveFormatEx, nullptr, &bookmark, &after);
  checks.Expect(hr == S_OK || hr == S_FALSE, "Speak after an abort");
  int bookmarks = 0;
  for (const RecordingSite::Event& event : after.Events()) bookmarks += event.event.eEventId == SPEI_TTS_BOOKMARK;
  checks.ExpectEqual(bookmarks, 1, "the bookmark after an abort arrives");
}

// The units of the Speak calls of CheckSpeak, as the engine's trace shows
// what left its first module: the settings stream and the text stream of
// each, the prosody only where it changed.
void CheckSpeakStreams(Checks& checks, const std::string& trace) {
  std::vector<TracedUnit> units = UnitsSentBy(trace, "MainBase");
  // Passes over the leading units that begin with an AudioFormat record; the units compared with
  // the table start right after them.
  size_t first = 0;
  while (first < units.size() && !units[first].records.empty() &&
         units[first].records[0].rfind("AudioFormat", 0) == 0) {
    ++first;
  }
  // 12 in a 64-bit process and 8 in a 32-bit one, so the expected length follows the DLL's width.
  const long reference = static_cast<long>(sizeof(void*) + 4);
  const std::string bookmark = "MsgBookMark (Mark *, Size 14)";
  struct Expected {
    std::vector<std::string> records;
    long dataLength;
  };
  // The first call sends volume, speed and pitch in both streams. The second repeats the text with
  // nothing changed, so its settings unit has no records and its text unit only the language and
  // the sentence. Each of the two ends with its bookmark's unit, which has no data.
  std::vector<Expected> table = {
      {{"VMVolume (Type 0, Value 100)", "VMSpeed (Type 0, Value 100)", "VMPitch (Type 0, Value 50)"}, reference},
      {{"SysLanguage (LanguageID 0407)", "VMVolume (Type 0, Value 100)", "VMSpeed (Type 0, Value 100)",
        "VMPitch (Type 0, Value 50)", "MsgSentence (Offset 0, Length 5)"},
       reference},
      {{bookmark}, 0},
      {{}, reference},
      {{"SysLanguage (LanguageID 0407)", "MsgSentence (Offset 0, Length 5)"}, reference},
      {{bookmark}, 0},
  };
  // A case that repeats the last speed or pitch leaves its record out.
  int lastSpeed = 100;
  int lastPitch = 50;
  for (const ProsodyCase& row : kProsodyCases) {
    std::vector<std::string> changed;
    if (row.speed != lastSpeed) changed.push_back("VMSpeed (Type 0, Value " + std::to_string(row.speed) + ")");
    if (row.pitch != lastPitch) changed.push_back("VMPitch (Type 0, Value " + std::to_string(row.pitch) + ")");
    lastSpeed = row.speed;
    lastPitch = row.pitch;
    std::vector<std::string> text = {"SysLanguage (LanguageID 0407)"};
    // Changed values stand between the language and the sentence, the same order as in the first
    // call's text unit.
    text.insert(text.end(), changed.begin(), changed.end());
    text.push_back("MsgSentence (Offset 0, Length 5)");
    // A case adds two units, settings and then text; the four cases bring the table from 6 to 14.
    table.push_back({changed, reference});
    table.push_back({text, reference});
  }
  // The bookmark's record names its text by address.
  auto shown = [](std::string line) {
    size_t mark = line.find("(Mark ");
    size_t comma = line.find(',', mark);
    if (line.rfind("MsgBookMark", 0) == 0 && mark != std::string::npos && comma != std::string::npos) {
      // The address differs from run to run, so it becomes a star: "(Mark 1A2B, Size 14)" turns
      // into "(Mark *, Size 14)". A line that has the star already comes out unchanged, so join
      // can treat expected and traced records alike.
      return line.substr(0, mark) + "(Mark *" + line.substr(comma);
    }
    return line;
  };
  auto join = [&](const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& line : lines) all += shown(line) + "; ";
    return all;
  };
  // More units than the table has are fine, since later Speak calls add theirs to the same trace.
  // Too few would make the loop read past the end, so the check stops here.
  if (!checks.Expect(units.size() >= first + table.size(), "the trace shows the units of the Speak calls")) return;
  for (size_t i = 0; i < table.size(); ++i) {
    const TracedUnit& unit = units[first + i];
    std::string what = "unit " + std::to_string(i + 1) + " of the Speak calls";
    // Joined into one string, so that a mismatch shows both whole record lists at once; a unit
    // without records compares as empty text.
    checks.ExpectEqual(join(unit.records), join(table[i].records), what);
    checks.ExpectEqual(unit.dataLength, table[i].dataLength, what + ": DATA length");
  }
}
