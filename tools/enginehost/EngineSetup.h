#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/com/TaskMemory.h"
#include "platform/sapi/SapiInterfaces.h"
#include "tools/enginehost/Catalogue.h"
#include "tools/enginehost/EngineLibrary.h"
#include "tools/enginehost/VoiceToken.h"

// Setting up an engine object as SAPI does for a host: the voice token, the
// object from the library's class factory, its output format.

namespace sonvel {

// Releases a COM object at the end of a scope.
template <typename Interface>
struct ComRef {
  Interface* object = nullptr;
  ComRef() = default;
  explicit ComRef(Interface* held) : object(held) {}
  ~ComRef() { Reset(); }
  ComRef(const ComRef&) = delete;
  ComRef& operator=(const ComRef&) = delete;
  void Reset() {
    if (object != nullptr) object->Release();
    object = nullptr;
  }
  void** Out() { return reinterpret_cast<void**>(&object); }
};

struct TaskFree {
  void operator()(void* block) const { platform::TaskMemFree(block); }
};

// The token the engine speaks with: the named token, or a token made here
// for the catalogue voice of that name; without a name the product's first
// token, else one made here for the catalogue's first voice. Throws
// std::runtime_error for a voice that is neither, or when there is none.
VoiceToken* ChooseToken(const std::string& voice, const CLSID& classId, const VoiceCatalogue& catalogue);

// The class the token names, if it names one.
std::optional<CLSID> TokenClassId(VoiceToken& token);

// Creates the engine as SAPI does: the class factory's instance, then the
// token set and asked for again, which is when the engine selects the voice.
void CreateEngine(const EngineLibrary& library, const CLSID& classId, VoiceToken* token, ComRef<ISpTTSEngine>& engine);

// The engine's PCM output format; throws when it gives none or no PCM.
std::unique_ptr<WAVEFORMATEX, TaskFree> OutputFormat(ISpTTSEngine& engine, GUID& formatId);

}  // namespace sonvel
