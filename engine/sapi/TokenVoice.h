#pragma once

#include <string>
#include <vector>

#include "engine/framework/Catalogue.h"
#include "platform/sapi/SapiInterfaces.h"
#include "platform/text/CodePage.h"

// What the engine reads from a SAPI voice token to choose its voice.

namespace snv {

class TokenVoice {
 public:
  // Voice names are compared by this many 8-bit characters.
  static constexpr size_t MaxNameLength = 63;

  // A string value of a data key; an empty name is the default value.
  static HRESULT ReadString(ISpDataKey* key, const char* name, platform::WideString& value);

  struct Attributes {
    bool hasName = false;
    std::string name;           // 8-bit text, at most MaxNameLength characters
    HRESULT readResult = S_OK;  // the first attribute read that failed
  };

  // Reads "Name" from the token's "Attributes" key, then "Age", "Gender",
  // "Language" and "Vendor" while each read succeeds. Returns the error of
  // opening "Attributes", else S_OK.
  static HRESULT ReadAttributes(ISpObjectToken* token, Attributes& attributes);

  // The first "FONT" entry of the catalogue whose name equals `name` exactly.
  static const CatalogueEntry* FindVoice(const std::vector<CatalogueEntry>& catalogue, const std::string& name);
};

}  // namespace snv
