/*
 * Takes a host from a voice name to an engine ready to speak. ChooseToken picks a registered voice
 * or makes a token in memory from the catalogue, CreateEngine hands that token to a new engine,
 * and OutputFormat asks the engine what sound it will deliver. TokenClassId reads from a token
 * which engine class it asks for. Apart from TokenClassId, which returns nullopt, failures are
 * thrown with a message for the user.
 */
#include "tools/enginehost/EngineSetup.h"

#include <stdexcept>
#include <vector>

#include "platform/com/Guid.h"
#include "platform/registry/Registry.h"
#include "tools/enginehost/Catalogue.h"
#include "tools/enginehost/Utf16.h"
#include "tools/enginehost/Voices.h"

namespace sonvel {

namespace reg = platform::registry;

VoiceToken* ChooseToken(const std::string& voice, const CLSID& classId, const VoiceCatalogue& catalogue) {
  std::vector<TokenInfo> tokens = ListTokens();
  // The name stays empty only if the caller gave none and the registry has no default; the first
  // catalogue voice is then used.
  std::string name = voice.empty() ? DefaultTokenName(tokens) : voice;
  if (!name.empty()) {
    long error = reg::kSuccess;
    VoiceToken* token = VoiceToken::FromRegistry(name, error);
    if (token != nullptr) return token;
    // Invalid data is reported at once, because falling back to the catalogue would hide it. After
    // other errors the name may still be a catalogue voice that was not registered.
    if (error == reg::kInvalidData) throw std::runtime_error(reg::LastProblem());
  }
  std::string classText = platform::GuidToString(classId);
  if (name.empty()) {
    RequireVoices(catalogue);
    return VoiceToken::InMemory(catalogue.voices.front().name, classText);
  }
  // The engine matches catalogue names exactly.
  for (const CatalogueVoice& catalogued : catalogue.voices) {
    if (catalogued.name == name) return VoiceToken::InMemory(name, classText);
  }
  throw std::runtime_error("unknown voice " + name + " (see sonvel voices)");
}

std::optional<CLSID> TokenClassId(VoiceToken& token) {
  LPWSTR text = nullptr;
  if (FAILED(token.GetStringValue(u"CLSID", &text))) return std::nullopt;
  // Converted before the text is freed; the string is a copy of its own.
  std::string classText = Utf8FromUtf16(text);
  platform::TaskMemFree(text);
  return platform::GuidFromString(classText);
}

// The order matters: the object is created, given its token and then asked for it back. On a later
// failure engine already holds the object, and the caller still has it when the exception arrives.
void CreateEngine(const EngineLibrary& library, const CLSID& classId, VoiceToken* token, ComRef<ISpTTSEngine>& engine) {
  HRESULT result = library.CreateInstance(classId, IID_ISpTTSEngine, engine.Out());
  if (FAILED(result) || engine.object == nullptr) {
    throw std::runtime_error("cannot create the engine (" + HresultText(result) + ")");
  }
  ComRef<ISpObjectWithToken> withToken;
  result = engine.object->QueryInterface(IID_ISpObjectWithToken, withToken.Out());
  if (FAILED(result)) throw std::runtime_error("the engine takes no voice token (" + HresultText(result) + ")");
  result = withToken.object->SetObjectToken(token);
  if (FAILED(result)) throw std::runtime_error("the engine refused the voice token (" + HresultText(result) + ")");
  ComRef<ISpObjectToken> held;
  // Asked only for its result: an engine that accepted the token but could not select its voice is
  // caught here, before any speech.
  result = withToken.object->GetObjectToken(&held.object);
  if (FAILED(result)) throw std::runtime_error("the engine could not select the voice (" + HresultText(result) + ")");
}

std::unique_ptr<WAVEFORMATEX, TaskFree> OutputFormat(ISpTTSEngine& engine, GUID& formatId) {
  WAVEFORMATEX* rawFormat = nullptr;
  HRESULT result = engine.GetOutputFormat(&SPDFID_WaveFormatEx, nullptr, &formatId, &rawFormat);
  // Owned before the checks, so that each throw below frees it.
  std::unique_ptr<WAVEFORMATEX, TaskFree> format(rawFormat);
  if (FAILED(result) || format == nullptr) {
    throw std::runtime_error("the engine gave no output format (" + HresultText(result) + ")");
  }
  // Samples must fill whole bytes: 16 bits pass, 12 do not.
  if (format->wFormatTag != WAVE_FORMAT_PCM || format->nChannels == 0 || format->wBitsPerSample % 8 != 0) {
    throw std::runtime_error("the engine's output format is not PCM");
  }
  return format;
}

}  // namespace sonvel
