/*
 * Sets up everything for one voice in the constructor: library, token, engine object and output
 * format, in that order because each step uses the ones before. Format and Speak then rely on the
 * format fetched there. A failing step throws, so a constructed object is ready to speak.
 */
#include "tools/sd_sonvel/VoiceEngine.h"

#include <optional>

#include "tools/enginehost/Catalogue.h"

namespace sonvel::module {

VoiceEngine::VoiceEngine(const std::string& voice, const std::string& engineLibrary) : voice_(voice) {
  CLSID classId = EngineClassId();
  library_ = std::make_unique<EngineLibrary>(FindEngineLibrary(engineLibrary, classId));
  VoiceCatalogue catalogue = ReadCatalogue(EngineDataDirectory(library_->path()));
  ComRef<VoiceToken> token{ChooseToken(voice, classId, catalogue)};
  // A token may name another engine class, served by another library.
  std::optional<CLSID> tokenClass = TokenClassId(*token.object);
  if (tokenClass && *tokenClass != classId) {
    classId = *tokenClass;
    std::string path = FindEngineLibrary(engineLibrary, classId);
    // The library already loaded is kept when the second class lives in the same file.
    if (path != library_->path()) library_ = std::make_unique<EngineLibrary>(path);
  }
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
  // An empty list has nothing to speak, so it counts as success without calling the engine.
  if (fragments.Empty()) return S_OK;
  return engine_.object->Speak(SPF_DEFAULT, formatId_, format_.get(), fragments.Head(), &site);
}

}  // namespace sonvel::module
