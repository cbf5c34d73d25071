// The pitch contour on arbitrary job lists and phrase definitions (the
// VMDefineIP and VMDefineAP values come from the fonts' intonation tables).
// Besides touching nothing outside the lists, it must leave every job with
// both frequencies inside the pitch range.
//
// Input: a byte with the number of intonation-phrase definitions (mod 5) and
// one with that of accent-phrase definitions (mod 5); eight and two
// little-endian s16 values for each; then jobs of 13 bytes: duration, start
// tone, end tone, step code, pitch base, intonation (u16 each), and a flags
// byte (bit 0 phrase end, bit 1 accent-phrase end, bit 2 pitch change).
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/framework/ByteOrder.h"
#include "engine/signal/PitchContour.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  snv::PayloadReader in(data, size);
  std::vector<snv::IpDefinition> phrases(in.U8() % 5);
  std::vector<snv::ApDefinition> accentPhrases(in.U8() % 5);
  for (snv::IpDefinition& phrase : phrases) {
    std::array<int16_t, 8> q;
    for (int16_t& v : q) v = in.S16();
    phrase = snv::IpDefinition::FromValues(q);
  }
  for (snv::ApDefinition& accentPhrase : accentPhrases) {
    int16_t upstep = in.S16();
    accentPhrase = snv::ApDefinition::FromValues({upstep, in.S16()});
  }
  std::vector<snv::MSegJob> jobs;
  while (in.Remaining() >= 13 && jobs.size() < 512) {
    snv::MSegJob job;
    job.duration = in.U16();
    job.startTone = in.U16();
    job.endTone = in.U16();
    job.stepCode = in.U16();
    job.pitchBase = in.U16();
    job.intonation = in.U16() % 401;
    uint8_t flags = in.U8();
    job.phraseEnd = flags & 1;
    job.accentPhraseEnd = (flags >> 1) & 1;
    job.pitchChange = (flags >> 2) & 1;
    jobs.push_back(job);
  }
  snv::RealisePitchContour(jobs, phrases, accentPhrases);
  for (const snv::MSegJob& job : jobs) {
    if (job.f1 < 100 || job.f1 > 8000 || job.f2 < 100 || job.f2 > 8000) std::abort();
  }
  return 0;
}
