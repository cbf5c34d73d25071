#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/framework/Base.h"
#include "engine/fonts/FontCatalogue.h"
#include "engine/framework/Records.h"
#include "engine/prosody/IntonationBase.h"
#include "engine/prosody/Phon2MSegBase.h"
#include "engine/sapi/AudioOutBase.h"
#include "engine/signal/AudioFXBase.h"
#include "engine/signal/MSeg2AudioBase.h"
#include "engine/text/InterpreterBase.h"
#include "engine/text/ParserBase.h"
#include "engine/text/PhonFXBase.h"
#include "engine/text/PreParserBase.h"
#include "engine/text/TextFXBase.h"

// The engine: the first module of the chain, owning the ten others as
// members in chain order. Its owner feeds unit streams to Process, aborts
// and resets requests, chooses the audio format and installs the output
// callback at the chain's end.

namespace snv {

class MainBase : public Base {
 public:
  static constexpr ChunkId ChunkIdFONT = MakeChunkId("FONT");

  MainBase();
  ~MainBase() override;

  const char* GetName() const override;
  void DumpData(const uint8_t* data, uint32_t length) override;
  int Process(const uint8_t* units, uint32_t length) override;
  // Feeds a unit stream of the engine's own into the chain.
  virtual int Inject(const uint8_t* units, uint32_t length);

  // Sets FlagAbort here and in every module; true when it was already set.
  bool Abort();
  bool IsAborted() const;
  // Clears FlagAbort and its neighbour bit everywhere; true when none was set.
  bool Reset();

  // Chooses the output format (forced, tested, or the first the device
  // accepts) and sends it down the chain in an AudioFormat record.
  int SetAudioFormat(uint32_t sampleRate, uint8_t bitsPerSample, uint8_t channels, int force);
  const rec::Format& CurrentAudioFormat() const { return audioFormat_; }

  void SetOutputCallback(OutputCallback callback, void* user);

  // The modules of the chain after this one, in order.
  std::vector<Base*> Modules();

  // Speech fonts. LoadFonts scans every "*.snv" file of the directory (the
  // current one when empty) into the catalogue and returns 0; ScanFontFile
  // adds one file (once per path) and returns 1; LoadFontFile offers each
  // top-level chunk of the file to LoadChunk and returns whether any module
  // took one.
  int LoadFonts(const std::string& directory);
  int ScanFontFile(const std::string& path);
  int LoadFontFile(const std::string& path);
  // Sets each entry's state from the chain (1 when no module holds it) and
  // recounts entries and voices.
  int RefreshStates();
  const std::vector<CatalogueEntry>& Catalogue() const { return fonts_.Entries(); }
  size_t EntryCount() const { return fonts_.EntryCount(); }
  size_t VoiceCount() const { return fonts_.VoiceCount(); }
  const FontCatalogue& Fonts() const { return fonts_; }

  // Takes "FONT" chunks: drops the loaded components and selects each
  // required one. Other chunks go down the chain.
  int LoadChunk(ChunkNode* chunk) override;
  // Selects a component held by the chain, or loads the first file that
  // provides it.
  int SelectVoice(const CatalogueEntry& entry) override;
  // Selects the first entry whose alias equals the name, ignoring case.
  int SelectVoiceByName(const char* name, int gender, int age, int language) override;
  int ReleaseVoice(const CatalogueEntry& entry) override;
  int QueryVoice(const CatalogueEntry& entry) override;

 private:
  InterpreterBase interpreter_{this};
  TextFXBase textFX_{&interpreter_};
  PreParserBase preParser_{&textFX_};
  ParserBase parser_{&preParser_};
  PhonFXBase phonFX_{&parser_};
  IntonationBase intonation_{&phonFX_};
  Phon2MSegBase phon2MSeg_{&intonation_};
  MSeg2AudioBase mseg2Audio_{&phon2MSeg_, &phon2MSeg_};
  AudioFXBase audioFX_{&mseg2Audio_};
  AudioOutBase audioOut_{&audioFX_};

  int LoadFontFileFor(const std::string& path, const CatalogueEntry* selecting);
  bool IsVoiceBeingSelected(ChunkNode& font);
  int OfferAgain(ChunkNode& root, const CatalogueEntry& wanted);

  FontCatalogue fonts_;
  std::atomic<uint32_t> engineFlags_{0};
  rec::Format audioFormat_{44100, 16, 2};
};

}  // namespace snv
