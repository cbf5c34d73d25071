#pragma once

// The registry files the host and the engine read. A damaged one is left as
// it is (nothing overwrites it) and named to the user, whichever root it
// holds: the engine would otherwise pass over a damaged
// HKEY_CURRENT_USER.reg without a word and take the machine's values.

#include <string>

#include "platform/com/ComTypes.h"

namespace sonvel {

// Throws std::runtime_error naming the file and the line of the first
// damaged root.
void RequireReadableRegistry();

// Why registering or unregistering the engine failed, in words: the
// result's meaning and, for the registry's own faults, where it is kept.
std::string RegistrationProblem(HRESULT result);

}  // namespace sonvel
