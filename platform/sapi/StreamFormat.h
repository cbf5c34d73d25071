#pragma once

#include "platform/sapi/SapiTypes.h"

// SAPI's conversion of a standard stream format into its PCM WAVEFORMATEX.

namespace platform {

// False for formats that are not one of the 36 PCM formats (8 kHz to 48 kHz).
bool StreamFormatToWaveFormat(SPSTREAMFORMAT format, WAVEFORMATEX& wave);

}  // namespace platform
