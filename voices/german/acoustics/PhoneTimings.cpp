/*
 * Gives each phone cut from the audio its word and stress mark by aligning it with the
 * transcription, and prints the result as a table. The transcription is flattened into one list of
 * phones that remember their word, an edit-distance table is filled over both lists, and a walk
 * back through it finds the matches. The output keeps one row per segmented phone, in order,
 * whether matched or not.
 */
#include "voices/german/acoustics/PhoneTimings.h"

#include <algorithm>
#include <cstdio>

#include "engine/framework/Phonemes.h"

namespace german {

namespace {

struct WrittenPhone {
  uint8_t code;
  int word;
  int stress;
};

// Pauses and classless phonemes are left out, and unknown ones are passed over without an error;
// the alignment absorbs the gaps.
std::vector<WrittenPhone> WrittenPhones(const std::vector<TranscribedWord>& words, const PhoneTable& phones) {
  std::vector<WrittenPhone> written;
  for (size_t w = 0; w < words.size(); ++w) {
    for (const TranscribedPhone& phone : words[w]) {
      const PhoneEntry* entry = phones.Find(phone.espeak);
      if (!entry || entry->phoneClass == PhoneClass::None || entry->phoneClass == PhoneClass::Pause) continue;
      written.push_back({entry->code, static_cast<int>(w), phone.stress});
    }
  }
  return written;
}

}  // namespace

std::vector<TimedPhone> TimePhones(int sentence, const std::vector<SegmentedPhone>& segmented,
                                   const std::vector<TranscribedWord>& words, const PhoneTable& phones,
                                   uint32_t sampleRate) {
  std::vector<WrittenPhone> written = WrittenPhones(words, phones);
  // Edit-distance alignment: a match costs 0, anything else 1.
  const size_t n = segmented.size(), m = written.size();
  // cost[i][j] is the fewest edits that align the first i segmented phones with the first j
  // written ones. The first row and column stand for aligning with nothing.
  std::vector<std::vector<int>> cost(n + 1, std::vector<int>(m + 1, 0));
  for (size_t i = 0; i <= n; ++i) cost[i][0] = static_cast<int>(i);
  for (size_t j = 0; j <= m; ++j) cost[0][j] = static_cast<int>(j);
  for (size_t i = 1; i <= n; ++i)
    for (size_t j = 1; j <= m; ++j) {
      int match = cost[i - 1][j - 1] + (segmented[i - 1].code == written[j - 1].code ? 0 : 1);
      cost[i][j] = std::min({match, cost[i - 1][j] + 1, cost[i][j - 1] + 1});
    }
  std::vector<int> matchOf(n, -1);
  // Walks from the far corner along steps that explain each cost. Segmented pause, a, t, pause
  // against written a, t costs 2: the pauses stay at -1, while a and t match 0 and 1. Phones with
  // different codes are never matched, even where the path pairs them.
  for (size_t i = n, j = m; i > 0 && j > 0;) {
    if (segmented[i - 1].code == written[j - 1].code && cost[i][j] == cost[i - 1][j - 1]) {
      // The table counts from 1 and the lists from 0, so both indexes are lowered before use.
      matchOf[--i] = static_cast<int>(--j);
    } else if (cost[i][j] == cost[i - 1][j] + 1) {
      --i;
    } else if (cost[i][j] == cost[i][j - 1] + 1) {
      --j;
    } else {
      --i;
      --j;
    }
  }
  std::vector<TimedPhone> timed;
  for (size_t i = 0; i < n; ++i) {
    TimedPhone phone;
    phone.sentence = sentence;
    phone.code = segmented[i].code;
    phone.phoneClass = segmented[i].phoneClass;
    if (matchOf[i] >= 0) {
      phone.word = written[static_cast<size_t>(matchOf[i])].word;
      phone.stress = written[static_cast<size_t>(matchOf[i])].stress;
    }
    // Multiplying by 1000.0 first keeps the division in floating point: sample 2205 at 22050 Hz is
    // 100 ms.
    phone.startMs = segmented[i].start * 1000.0 / sampleRate;
    phone.durationMs = (segmented[i].end - segmented[i].start) * 1000.0 / sampleRate;
    timed.push_back(phone);
  }
  return timed;
}

// Words and sentences are written as plain indexes, with -1 for a phone without a word, and times
// are rounded to a tenth of a millisecond.
std::string TimingsText(const std::vector<TimedPhone>& timed) {
  std::string text = "sentence\tphone\tclass\tword\tstress\tstart_ms\tduration_ms\n";
  for (const TimedPhone& phone : timed) {
    char line[128];
    std::snprintf(line, sizeof line, "%d\t%s\t%s\t%d\t%d\t%.1f\t%.1f\n", phone.sentence, snv::SampaOf(phone.code),
                  PhoneClassName(phone.phoneClass), phone.word, phone.stress, phone.startMs, phone.durationMs);
    text += line;
  }
  return text;
}

}  // namespace german
