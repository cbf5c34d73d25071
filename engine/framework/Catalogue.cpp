/*
 * Turns a chunk id back into its four characters, low byte first.
 */
#include "engine/framework/Catalogue.h"

namespace snv {

std::string ChunkIdText(ChunkId id) {
  std::string text(4, ' ');
  for (int i = 0; i < 4; ++i) text[static_cast<size_t>(i)] = static_cast<char>(id >> (8 * i));
  return text;
}

}  // namespace snv
