#pragma once

#include <memory>
#include <string>

#include "platform/sapi/SapiInterfaces.h"
#include "tools/enginehost/EngineLibrary.h"
#include "tools/enginehost/EngineSetup.h"
#include "tools/enginehost/FragmentList.h"
#include "tools/sd_sonvel/AudioDelivery.h"

// One engine object speaking one voice, set up as SAPI does it: a voice
// changes by a new object, as SAPI creates one per voice.

namespace sonvel::module {

class VoiceEngine {
 public:
  // voice "" is the engine's default choice. Throws std::runtime_error
  // when the engine cannot be loaded or set up.
  VoiceEngine(const std::string& voice, const std::string& engineLibrary);
  ~VoiceEngine();
  VoiceEngine(const VoiceEngine&) = delete;
  VoiceEngine& operator=(const VoiceEngine&) = delete;

  const std::string& voice() const { return voice_; }
  PcmFormat Format() const;
  HRESULT Speak(FragmentList& fragments, ISpTTSEngineSite& site);

 private:
  std::string voice_;
  std::unique_ptr<EngineLibrary> library_;
  ComRef<ISpTTSEngine> engine_;
  GUID formatId_{};
  std::unique_ptr<WAVEFORMATEX, TaskFree> format_;
};

}  // namespace sonvel::module
