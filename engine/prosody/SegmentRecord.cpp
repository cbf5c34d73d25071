/*
 * Pairs printable names with the bit fields of a phone's packed feature bytes, so that a reader
 * can walk the list and fetch each value with SegmentRecord::Get.
 */
#include "engine/prosody/SegmentRecord.h"

namespace snv {

std::span<const NamedFeature> NamedFeatures() {
  using namespace feature;
  // The table is static because the returned span only points at it. With features[1] = 0x14, bits
  // 4-5 give seg:pos the value 1 (Nucleus) and bit 2 sets the flag seg:iSyl. The two-bit seg:long
  // and syl:stress are not valued, so 1, 2 and 3 all count as set. The field Phone has no row.
  static constexpr NamedFeature table[] = {
      {"seg:long", SegLong, false},       {"seg:iSyl", SegISyl, false},       {"seg:fSyl", SegFSyl, false},
      {"seg:pos", SegPos, true},          {"syl:stress", SylStress, false},   {"syl:nSegs", SylNSegs, true},
      {"syl:iWord", SylIWord, false},     {"syl:fWord", SylFWord, false},     {"syl:iAunit", SylIAunit, false},
      {"syl:fAunit", SylFAunit, false},   {"syl:iSfoot", SylISfoot, false},   {"syl:fSfoot", SylFSfoot, false},
      {"word:func", WordFunc, false},     {"word:accL", WordAccL, true},      {"word:accP", WordAccP, true},
      {"word:nSegs", WordNSegs, true},    {"word:nSyl", WordNSyl, true},      {"word:iIP", WordIIP, false},
      {"word:fIP", WordFIP, false},       {"word:iAP", WordIAP, false},       {"word:fAP", WordFAP, false},
      {"word:iRP", WordIRP, false},       {"word:fRP", WordFRP, false},       {"sfoot:nSegs", SfootNSegs, true},
      {"sfoot:nSyl", SfootNSyl, true},    {"sfoot:iIP", SfootIIP, false},     {"sfoot:fIP", SfootFIP, false},
      {"sfoot:iAP", SfootIAP, false},     {"sfoot:fAP", SfootFAP, false},     {"aunit:nSegs", AunitNSegs, true},
      {"aunit:nSyl", AunitNSyl, true},    {"aunit:iIP", AunitIIP, false},     {"aunit:fIP", AunitFIP, false},
      {"ip:nWords", IpNWords, true},      {"ip:nSyl", IpNSyl, true},          {"ip:nAUs", IpNAUs, true},
      {"ip:nSFs", IpNSFs, true},          {"ap:nWords", ApNWords, true},      {"ap:nSyl", ApNSyl, true},
      {"ap:nSFs", ApNSFs, true},          {"rp:nWords", RpNWords, true},      {"rp:nSyl", RpNSyl, true},
      {"rp:nSFs", RpNSFs, true},
  };
  return table;
}

}  // namespace snv
