#pragma once

#include "platform/com/ComTypes.h"

// The engine's fixed identifiers: its COM class, whose text voice tokens
// name in "CLSID", and its type library.

namespace snv {

// {C4BDB787-2324-47BC-92E0-D4693C4BE34F}
inline constexpr CLSID CLSID_SonvelTTSEngine = {
    0xC4BDB787, 0x2324, 0x47BC, {0x92, 0xE0, 0xD4, 0x69, 0x3C, 0x4B, 0xE3, 0x4F}};

// {3336D736-EDBB-4394-AE0E-38843BCE2E46}
inline constexpr GUID LIBID_SONVELSAPILib = {
    0x3336D736, 0xEDBB, 0x4394, {0xAE, 0x0E, 0x38, 0x84, 0x3B, 0xCE, 0x2E, 0x46}};

}  // namespace snv
