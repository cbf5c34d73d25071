#pragma once

#include <string>
#include <string_view>

// Quoted texts of the font text form: printable ASCII as it stands, "\"",
// "\\", "\n", "\t", "\r", "\0" and "\xHH" for every other byte, so that any
// bytes survive the round trip.

namespace snvfont {

std::string Quote(std::string_view bytes);
// True when every byte would be written as itself or a short escape (a text
// rather than binary data).
bool LooksLikeText(std::string_view bytes);

}  // namespace snvfont
