/*
 * Turns 16-bit phoneme items into a byte string, where the marks stand as bytes of their own
 * around the phoneme code, and back again. The SAMPA functions go through this string in both
 * directions. Writer and reader must agree on every mark byte, so a change to one needs the same
 * change in the other.
 */
#include "engine/text/MarkedCodes.h"

#include "engine/framework/Phonemes.h"

namespace snv {

std::string ItemsToMarkedCodes(const uint16_t* items, size_t count) {
  std::string marked;
  ItemsToMarkedCodes(items, count, marked);
  return marked;
}

void ItemsToMarkedCodes(const uint16_t* items, size_t count, std::string& marked) {
  using namespace phoneme_item;
  marked.clear();
  // An estimate only: an item with every mark takes six bytes, and the string then grows.
  marked.reserve(count * 3);
  for (size_t i = 0; i < count; ++i) {
    const uint16_t item = items[i];
    const auto code = static_cast<char>(item & CodeMask);
    // The marks of such an item are dropped with it.
    if (code == 0) continue;
    if (item & MorphStart) marked += static_cast<char>(marked_code::MorphStart);
    switch (item & BoundaryMask) {
      case BoundarySyllable: marked += static_cast<char>(marked_code::Syllable); break;
      case BoundaryWord: marked += static_cast<char>(marked_code::Word); break;
      // Both boundary bits together are a value of their own, the soft junction.
      case BoundaryMask: marked += static_cast<char>(marked_code::Junction); break;
      default: break;
    }
    switch (item & StressMask) {
      case StressPrimary: marked += static_cast<char>(marked_code::Primary); break;
      case StressSecondary: marked += static_cast<char>(marked_code::Secondary); break;
      default: break;
    }
    if (item & Nucleus) marked += static_cast<char>(marked_code::Nucleus);
    marked += code;
    // Other nonzero lengths are not written, so they do not survive a round trip.
    if ((item & LengthMask) == 0x1000) marked += static_cast<char>(marked_code::Length);
  }
}

std::vector<uint16_t> MarkedCodesToItems(std::string_view marked) {
  std::vector<uint16_t> items;
  MarkedCodesToItems(marked, items);
  return items;
}

void MarkedCodesToItems(std::string_view marked, std::vector<uint16_t>& items) {
  using namespace phoneme_item;
  items.clear();
  // No byte makes more than one item, so this is enough.
  items.reserve(marked.size());
  // Collects marks until a code takes them; marks after the last code are lost.
  uint16_t pending = 0;
  bool afterCode = false;
  for (const char c : marked) {
    const auto byte = static_cast<uint8_t>(c);
    if (byte == 0) break;
    switch (byte) {
      case marked_code::MorphStart: pending |= MorphStart; break;
      case marked_code::Nucleus: pending |= Nucleus; break;
      // A later boundary replaces an earlier one: "#-" leaves the syllable boundary. Stress marks
      // do the same.
      case marked_code::Syllable: pending = static_cast<uint16_t>((pending & ~BoundaryMask) | BoundarySyllable); break;
      case marked_code::Word: pending = static_cast<uint16_t>((pending & ~BoundaryMask) | BoundaryWord); break;
      case marked_code::Junction: pending |= BoundaryMask; break;
      case marked_code::Primary: pending = static_cast<uint16_t>((pending & ~StressMask) | StressPrimary); break;
      case marked_code::Secondary: pending = static_cast<uint16_t>((pending & ~StressMask) | StressSecondary); break;
      case marked_code::Length:
        // `afterCode` also guarantees that there is an item to change. It is cleared afterwards,
        // so a second ":" has no effect.
        if (afterCode) items.back() = static_cast<uint16_t>((items.back() & ~LengthMask) | 0x1000);
        afterCode = false;
        continue;
      default:
        items.push_back(static_cast<uint16_t>(pending | byte));
        pending = 0;
        afterCode = true;
        continue;
    }
    // Reached by marks only, so a ":" that follows a mark is dropped.
    afterCode = false;
  }
}

std::string ItemsToSampaText(const uint16_t* items, size_t count) {
  const std::string marked = ItemsToMarkedCodes(items, count);
  return CodesToSampa(reinterpret_cast<const uint8_t*>(marked.data()), marked.size());
}

std::optional<std::vector<uint16_t>> SampaTextToItems(std::string_view text) {
  const auto codes = SampaToCodes(text);
  if (!codes) return std::nullopt;
  return MarkedCodesToItems(std::string_view(reinterpret_cast<const char*>(codes->data()), codes->size()));
}

}  // namespace snv
