#include "tools/sd_sonvel/VoiceEngine.h"

#include <optional>

namespace sonvel::module {

VoiceEngine::VoiceEngine(const std::string& voice, const std::string& engineLibrary) : voice_(voice) {
  CLSID classId = EngineClassId();
  ComRef<VoiceToken> token{ChooseToken(voice, classId, engineLibrary)};
  if (std::optional<CLSID> fromToken = TokenClassId(*token.object)) classId = *fromToken;
  library_ = std::make_unique<EngineLibrary>(FindEngineLibrary(engineLibrary, classId));
  CreateEngine(*library_, classId, token.object, engine_);
  format_ = OutputFormat(*engine_.object, formatId_);
}

// The object goes before its library.
VoiceEngine::~VoiceEngine() {
  format_.reset();
  engine_.Reset();
}

PcmFormat VoiceEngine::Format() const {
  return PcmFormat{format_->nSamplesPerSec, format_->wBitsPerSample, format_->nChannels};
}

HRESULT VoiceEngine::Speak(FragmentList& fragments, ISpTTSEngineSite& site) {
  if (fragments.Empty()) return S_OK;
  return engine_.object->Speak(SPF_DEFAULT, formatId_, format_.get(), fragments.Head(), &site);
}

}  // namespace sonvel::module
