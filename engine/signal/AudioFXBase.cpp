#include "engine/signal/AudioFXBase.h"


namespace snv {

AudioFXBase::~AudioFXBase() = default;

const char* AudioFXBase::GetName() const { return "AudioFXBase"; }

void AudioFXBase::DumpData(const uint8_t*, uint32_t) {}

int AudioFXBase::Process(const uint8_t* units, uint32_t length) { return PassThrough(units, length); }

int AudioFXBase::UnloadAll() { return components_.UnloadAll(); }

int AudioFXBase::LoadChunk(ChunkNode* chunk) { return components_.LoadChunk(*this, chunk); }

int AudioFXBase::Activate(const Uuid& uuid) { return components_.Activate(*this, uuid); }

int AudioFXBase::SelectVoice(const CatalogueEntry& entry) { return components_.SelectVoice(*this, entry); }

int AudioFXBase::ReleaseVoice(const CatalogueEntry& entry) { return components_.ReleaseVoice(*this, entry); }

int AudioFXBase::QueryVoice(const CatalogueEntry& entry) { return components_.QueryVoice(*this, entry); }

// The data format of the component is not read yet.
void AudioFXBase::Apply(const Component*) {}


}  // namespace snv
