#pragma once

#include <cstdint>
#include <vector>

#include "engine/chain/MainBase.h"
#include "engine/framework/Records.h"
#include "engine/framework/Stream.h"
#include "engine/framework/Unit.h"
#include "platform/sapi/SapiTypes.h"

// The speak loop's input side: turns SAPI's text fragments into a stream of
// text units (records and references to the converted 8-bit texts) and a
// stream of settings units. The converted texts live as long as this object.

namespace snv {

class FragmentUnits {
 public:
  // The prosody last sent to the engine, kept from one Speak to the next.
  struct Prosody {
    int32_t emphasis = 0;
    uint32_t volume = 0;
    int32_t speed = -1;
    int32_t pitch = -1;
    int32_t range = -1;
  };

  // The site's settings as the speak loop reads them: false when the
  // engine is aborted, there is no site or the site asks to abort.
  class SiteSettings {
   public:
    virtual bool Volume(USHORT& volume) = 0;
    virtual bool Rate(LONG& rate) = 0;

   protected:
    ~SiteSettings() = default;
  };

  FragmentUnits(MainBase& engine, Prosody& prosody, SiteSettings& site);
  ~FragmentUnits();
  FragmentUnits(const FragmentUnits&) = delete;
  FragmentUnits& operator=(const FragmentUnits&) = delete;

  // Adds what one fragment says; true when it flushed the text unit.
  bool Add(const SPVTEXTFRAG& fragment);
  // Writes the pending text unit to the text stream.
  int FlushText();
  // Completes the settings unit with a reference to an empty text.
  int FinishSettings();

  const Stream& TextStream() const { return textStream_; }
  const Stream& SettingsStream() const { return settingsStream_; }

  // The part-of-speech marker appended to a fragment's text; nullptr for
  // none (zero or negative), "" for a positive value without a marker.
  static const char* PartOfSpeechMarker(SPPARTOFSPEECH partOfSpeech);
  // The speed value sent for SAPI's rate adjustments (0..400, 100 neutral).
  static int32_t SpeedStep(LONG fragmentRate, LONG siteRate) { return (fragmentRate + siteRate + 20) / 2; }

 private:
  void AddSpeak(const SPVTEXTFRAG& fragment);
  void AddProsody(const SPVSTATE& state);
  void AddSetting(rec::Kind kind, int32_t value);
  void AddText(const SPVTEXTFRAG& fragment);
  void AddSpellOut(const SPVTEXTFRAG& fragment);
  void AddPhonemes(const SPPHONEID* phonemes);
  void AddBookmark(const SPVTEXTFRAG& fragment);

  MainBase& engine_;
  Prosody& prosody_;
  SiteSettings& site_;
  UnitWriter text_;
  UnitWriter settings_;
  Stream textStream_{0, Stream::DefaultGrowth};
  Stream settingsStream_{0, Stream::DefaultGrowth};
  std::vector<char*> texts_;
};

}  // namespace snv
