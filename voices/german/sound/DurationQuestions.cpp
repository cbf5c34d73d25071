/*
 * Packs questions about a phone or its neighbours into the two 16-bit words of a duration node and
 * lists the candidates for growing a tree. The children are left as NoChild for the caller to fill
 * in.
 */
#include "voices/german/sound/DurationQuestions.h"

#include "voices/german/sound/PhoneFeatures.h"

namespace german {

namespace {

namespace dn = snv::duration_node;

// From the lowest bit up: width - 1, shift, byte, then the offset in three bits of two's
// complement, so -1 is stored as 7. Byte 2, shift 4, width 2 and offset -1 give 1 + 32 + 128 +
// 14336 before the source flag.
uint16_t Question(int byte, int shift, int width, int offset, bool fromSegment) {
  return static_cast<uint16_t>((width - 1) | shift << 3 | byte << 6 | (offset & 7) << 11 |
                               (fromSegment ? dn::SourceSegment : 0));
}

// The constant must fit in the 13 bits below the kind.
uint16_t Test(int kind, int constant) { return static_cast<uint16_t>(kind << 13 | constant); }

// The values a count is compared with: "at most c".
std::vector<int> Thresholds(const snv::FeatureField& field) {
  if (field.width == 2) return {0, 1};
  if (field.width == 4) return {1, 2, 3, 4, 5, 6};
  return {0, 1, 2, 3, 4, 5, 6, 8, 10, 12, 16, 20};
}

}  // namespace

snv::DurationNode SegmentQuestion(snv::FeatureField field, int offset, int kind, int constant) {
  return {Question(field.byte, field.shift, field.width, offset, true), Test(kind, constant), dn::NoChild,
          dn::NoChild};
}

snv::DurationNode PhoneQuestion(int bit, int offset) {
  // Flag bit 10 is read as byte 1, shift 2, one bit wide.
  return {Question(bit / 8, bit % 8, 1, offset, false), Test(dn::KindEqual, 1), dn::NoChild, dn::NoChild};
}

std::vector<snv::DurationNode> CandidateQuestions() {
  std::vector<snv::DurationNode> questions;
  for (int offset = NearestOffset; offset <= FarthestOffset; ++offset) {
    for (const snv::NamedFeature& feature : snv::NamedFeatures()) {
      if (!feature.valued) {
        questions.push_back(SegmentQuestion(feature.field, offset, dn::KindNotEqual, 0));
        continue;
      }
      for (int threshold : Thresholds(feature.field))
        questions.push_back(SegmentQuestion(feature.field, offset, dn::KindLessOrEqual, threshold));
    }
    for (const FeatureName& feature : FeatureNames()) questions.push_back(PhoneQuestion(feature.bit, offset));
  }
  return questions;
}

}  // namespace german
