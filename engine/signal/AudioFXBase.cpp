#include "engine/signal/AudioFXBase.h"


namespace snv {

AudioFXBase::~AudioFXBase() = default;

const char* AudioFXBase::GetName() const { return "AudioFXBase"; }

void AudioFXBase::DumpData(const uint8_t*, uint32_t) {}

int AudioFXBase::Process(const uint8_t* units, uint32_t length) { return PassThrough(units, length); }

int AudioFXBase::UnloadAll() { return 1; }

}  // namespace snv
