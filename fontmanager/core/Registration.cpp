/*
 * Rebuilds the product's voice tokens from scratch: each run opens the tokens key and deletes the
 * own tokens, and the two registering functions then write the wanted ones, taken from a folder's
 * known voices or from the list's checked rows. A token that fails is noted by name and the run
 * goes on; only a tokens key that cannot be opened ends it early.
 */
#include "fontmanager/core/Registration.h"

#include "engine/sapi/VoiceTokenLayout.h"
#include "fontmanager/core/FontFolder.h"
#include "fontmanager/core/FontText.h"
#include "fontmanager/core/KnownVoices.h"
#include "fontmanager/core/VoiceTokens.h"

namespace fontmanager {

namespace reg = platform::registry;

namespace {

// Opens "Tokens" and deletes the own tokens; false when "Tokens" cannot be
// opened, and then nothing else is done.
bool StartOver(VoiceTokens& tokens, RegistrationResult& result) {
  result.tokensError = tokens.Open();
  if (result.tokensError != reg::kSuccess) {
    result.tokensProblem = reg::LastProblem();
    return false;
  }
  result.notDeleted = tokens.DeleteOwnTokens();
  return true;
}

void Write(VoiceTokens& tokens, const std::string& name, const char* gender, const char* age,
           RegistrationResult& result) {
  if (tokens.WriteToken(name, gender, age) == reg::kSuccess) {
    result.written.push_back(name);
  } else {
    result.notWritten.push_back(name);
  }
}

}  // namespace

RegistrationResult RemoveOwnVoices() {
  VoiceTokens tokens;
  RegistrationResult result;
  // The return value is not needed here, as nothing follows and `result` already holds the error.
  StartOver(tokens, result);
  return result;
}

RegistrationResult RegisterKnownVoices(const std::string& directory) {
  VoiceTokens tokens;
  RegistrationResult result;
  if (!StartOver(tokens, result)) return result;
  for (const FontVoice& font : ReadFontVoices(directory)) {
    // Compares the name as the font holds it, before conversion; the table's names are plain
    // ASCII. They are also all shorter than MaxTokenNameLength, so no cut is needed below.
    if (!IsKnownVoiceName(font.voice.name)) continue;
    Write(tokens, Utf8FromFontText(font.voice.name), snv::GenderWord(font.voice.gender), snv::AgeWord(font.voice.age),
          result);
  }
  return result;
}

RegistrationResult RegisterCheckedRows(const std::vector<FontRow>& rows) {
  VoiceTokens tokens;
  RegistrationResult result;
  if (!StartOver(tokens, result)) return result;
  // Runs from the bottom row up, so tokens are written, and listed in `result`, in the reverse of
  // the order shown.
  for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
    if ((row->state & RowHeading) != 0 || (row->state & RowChecked) == 0) continue;
    Write(tokens, TokenNameOf(*row), GenderWordOf(*row), AgeWordOf(*row), result);
  }
  return result;
}

// Gives no lines when all went well. After a failed open the two name lists are empty, so only the
// first message appears.
std::vector<std::string> DescribeProblems(const RegistrationResult& result) {
  std::vector<std::string> lines;
  const std::string tokensKey = std::string("HKEY_LOCAL_MACHINE\\") + snv::VoiceTokenLayout::TokensKeyPath;
  if (result.tokensError != reg::kSuccess) {
    lines.push_back(tokensKey + " cannot be opened (system error " + std::to_string(result.tokensError) + ")" +
                    (result.tokensProblem.empty() ? "" : ": " + result.tokensProblem));
  }
  for (const std::string& name : result.notDeleted)
    lines.push_back("the voice token \"" + name + "\" cannot be deleted");
  for (const std::string& name : result.notWritten)
    lines.push_back("the voice token \"" + name + "\" cannot be written");
  return lines;
}

}  // namespace fontmanager
