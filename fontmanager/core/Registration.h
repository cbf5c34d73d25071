#pragma once

#include <string>
#include <vector>

#include "fontmanager/core/FontRow.h"

// What the font manager does to the voice tokens: the silent removal and
// registration of its switches, and "Übernehmen" in the dialog. Each starts
// by deleting all of this product's tokens.

namespace fontmanager {

struct RegistrationResult {
  long tokensError = 0;       // "Tokens" could not be opened: nothing was done
  std::string tokensProblem;  // the registry's word on it
  std::vector<std::string> written;
  std::vector<std::string> notWritten;
  std::vector<std::string> notDeleted;

  bool Succeeded() const { return tokensError == 0 && notWritten.empty() && notDeleted.empty(); }
};

// "/s /u": all own tokens deleted.
RegistrationResult RemoveOwnVoices();
// "/s": a token for each font of the directory whose name is one of the
// known voice names, in directory order.
RegistrationResult RegisterKnownVoices(const std::string& directory);
// "Übernehmen": a token for each checked font row, from the last row to the
// first, named by its first line cut to MaxTokenNameLength characters.
RegistrationResult RegisterCheckedRows(const std::vector<FontRow>& rows);

// For a user: what went wrong, one line each; empty on success.
std::vector<std::string> DescribeProblems(const RegistrationResult& result);

}  // namespace fontmanager
