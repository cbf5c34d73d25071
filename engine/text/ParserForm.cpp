/*
 * Converts the FORM subchunk to a ParserForm and back, at the fixed offsets of ParserFormat.h.
 * Reader and writer handle the same fields, so a change to the layout has to be made in both.
 */
#include "engine/text/ParserForm.h"

#include <cstring>

#include "engine/framework/ByteOrder.h"

namespace snv {

namespace {

uint32_t NumberAt(const uint8_t* bytes, size_t size, size_t offset) {
  // A number cut off gives 0, not the default limit: 517 bytes still hold cellSize (513 + 4), but
  // extraParts reads as 0.
  return offset + 4 <= size ? LoadU32(bytes + offset) : 0;
}

void TableAt(const uint8_t* bytes, size_t size, size_t offset, std::array<uint8_t, 256>& table) {
  // A table is copied whole or not at all; charMap needs 1 + 256 = 257 bytes.
  if (offset + table.size() <= size) std::memcpy(table.data(), bytes + offset, table.size());
}

}  // namespace

ParserForm::ParserForm() {
  for (size_t i = 0; i < charMap.size(); ++i) charMap[i] = static_cast<uint8_t>(i);
}

bool ReadParserForm(const uint8_t* bytes, size_t size, ParserForm& form) {
  // Resetting first means that a refused FORM leaves nothing of an earlier one behind.
  form = ParserForm();
  if (bytes == nullptr || size == 0 || bytes[0] != pars::FormFormat) return false;
  TableAt(bytes, size, pars::FormCharMap, form.charMap);
  TableAt(bytes, size, pars::FormCharClass, form.charClass);
  form.cellSize = NumberAt(bytes, size, pars::FormCellSize);
  form.extraParts = NumberAt(bytes, size, pars::FormExtraParts);
  form.maxAnalyses = NumberAt(bytes, size, pars::FormMaxAnalyses);
  form.maxCombinations = NumberAt(bytes, size, pars::FormMaxCombinations);
  form.reserved = NumberAt(bytes, size, pars::FormReserved);
  return true;
}

std::vector<uint8_t> WriteParserForm(const ParserForm& form) {
  std::vector<uint8_t> bytes(pars::FormSize);
  // The format goes out as it stands, and ReadParserForm accepts only FormFormat.
  bytes[0] = form.format;
  std::memcpy(bytes.data() + pars::FormCharMap, form.charMap.data(), form.charMap.size());
  std::memcpy(bytes.data() + pars::FormCharClass, form.charClass.data(), form.charClass.size());
  StoreU32(bytes.data() + pars::FormCellSize, form.cellSize);
  StoreU32(bytes.data() + pars::FormExtraParts, form.extraParts);
  StoreU32(bytes.data() + pars::FormMaxAnalyses, form.maxAnalyses);
  StoreU32(bytes.data() + pars::FormMaxCombinations, form.maxCombinations);
  StoreU32(bytes.data() + pars::FormReserved, form.reserved);
  return bytes;
}

}  // namespace snv
