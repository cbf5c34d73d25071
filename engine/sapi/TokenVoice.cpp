/*
 * Reads a voice token's strings and finds the catalogue voice they name. The attributes come from
 * a subkey of the token, and the name found there, converted to 8-bit text, is what the search
 * compares.
 */
#include "engine/sapi/TokenVoice.h"

#include "engine/chain/MainBase.h"
#include "platform/com/TaskMemory.h"

namespace snv {

HRESULT TokenVoice::ReadString(ISpDataKey* key, const char* name, platform::WideString& value) {
  platform::WideString wideName = platform::WideFromAnsi(name);
  LPWSTR text = nullptr;
  HRESULT result = key->GetStringValue(wideName.c_str(), &text);
  // On failure value is left alone; on success the returned string is copied and its task memory
  // freed here.
  if (FAILED(result)) return result;
  value = text != nullptr ? platform::WideString(text) : platform::WideString();
  platform::TaskMemFree(text);
  return result;
}

HRESULT TokenVoice::ReadAttributes(ISpObjectToken* token, Attributes& attributes) {
  platform::WideString keyName = platform::WideFromAnsi("Attributes");
  ISpDataKey* key = nullptr;
  HRESULT opened = token->OpenKey(keyName.c_str(), &key);
  // The return value tells only whether the key was opened; a missing attribute shows in
  // readResult and hasName.
  if (FAILED(opened)) return opened;
  if (key == nullptr) return E_FAIL;

  platform::WideString value;
  attributes.readResult = ReadString(key, "Name", value);
  attributes.hasName = SUCCEEDED(attributes.readResult);
  if (attributes.hasName) {
    attributes.name = platform::AnsiFromWide(value.data(), value.size());
    if (attributes.name.size() > MaxNameLength) attributes.name.resize(MaxNameLength);
    // The other attributes are read as SAPI voices carry them; the voice is
    // chosen by name alone.
    for (const char* other : {"Age", "Gender", "Language", "Vendor"}) {
      attributes.readResult = ReadString(key, other, value);
      if (FAILED(attributes.readResult)) break;
    }
  }
  key->Release();
  return S_OK;
}

// The first match wins, and the pointer is good only while the catalogue is unchanged.
const CatalogueEntry* TokenVoice::FindVoice(const std::vector<CatalogueEntry>& catalogue, const std::string& name) {
  for (const CatalogueEntry& entry : catalogue) {
    if (entry.componentId == MainBase::ChunkIdFONT && entry.name == name) return &entry;
  }
  return nullptr;
}

}  // namespace snv
