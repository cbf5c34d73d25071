#pragma once

#include <string>

#include "platform/sapi/SapiInterfaces.h"
#include "tests/windows/Checks.h"

// The output format and Speak with a site of the client's own.

void CheckOutputFormat(Checks& checks, ISpTTSEngine* engine);
// Speaks "Hallo" and a bookmark twice, then with a table of rates and pitches.
void CheckSpeak(Checks& checks, ISpTTSEngine* engine);
void CheckBookmarksAndPhonemes(Checks& checks, ISpTTSEngine* engine);
void CheckSpeakArguments(Checks& checks, ISpTTSEngine* engine);
void CheckAbort(Checks& checks, ISpTTSEngine* engine);
// The units CheckSpeak fed into the engine, read back from its trace.
void CheckSpeakStreams(Checks& checks, const std::string& trace);
