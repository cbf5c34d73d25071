/*
 * Tests sound output through ALSA without needing a sound card. Format checks run against the
 * "null" device, whose parameters can still refuse a format, and against a name that cannot be
 * opened. The player tests then send PCM to the null device from Open through Write to Finish, and
 * check the messages for a failed Open.
 */
#include <alsa/asoundlib.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/audio/AlsaDevice.h"
#include "platform/audio/PcmPlayer.h"
#include "platform/audio/WaveFormat.h"

namespace platform {
namespace {

// Devices that exist on every ALSA set-up ("null" takes any stream and
// discards it) or on none, so the answers do not depend on a sound card.
constexpr const char* kNullDevice = "null";
// Must stay undefined in the ALSA configuration, or the tests for a missing device lose their
// meaning.
constexpr const char* kNoDevice = "sonvel_no_such_device";

TEST(Audio, SampleFormatsByBits) {
  struct Case {
    uint16_t bits;
    int format;
  };
  // 8-bit samples are unsigned and the wider ones signed. 24-bit means three packed bytes, not a
  // four-byte container. -1 marks a width without a format.
  const Case cases[] = {{8, SND_PCM_FORMAT_U8},
                        {16, SND_PCM_FORMAT_S16_LE},
                        {24, SND_PCM_FORMAT_S24_3LE},
                        {32, SND_PCM_FORMAT_S32_LE},
                        {0, -1},
                        {12, -1}};
  for (const Case& c : cases) EXPECT_EQ(alsa::SampleFormatFor(c.bits), c.format) << c.bits;
}

TEST(Audio, WithoutADeviceEveryFormatIsAccepted) {
  struct Case {
    uint32_t rate;
    uint16_t bits;
    uint16_t channels;
  };
  // A device that cannot be opened gives no reason to refuse, so even 12 bits or 0 channels pass
  // here, although the null device turns both down.
  for (const Case& c : {Case{44100, 16, 2}, Case{8000, 8, 1}, Case{12345, 12, 7}, Case{0, 0, 0}}) {
    EXPECT_TRUE(alsa::DeviceAcceptsFormat(kNoDevice, c.rate, c.bits, c.channels)) << c.rate << "/" << c.bits;
  }
}

TEST(Audio, ADeviceRefusesWhatItsParametersRefuse) {
  struct Case {
    uint32_t rate;
    uint16_t bits;
    uint16_t channels;
    bool accepted;
  };
  const Case cases[] = {
      {44100, 16, 2, true},
      {22050, 8, 1, true},
      {44100, 12, 2, false},  // no such PCM sample format
      {44100, 16, 0, false},  // no channels
  };
  for (const Case& c : cases) {
    EXPECT_EQ(alsa::DeviceAcceptsFormat(kNullDevice, c.rate, c.bits, c.channels), c.accepted)
        << c.rate << "/" << c.bits << "/" << c.channels;
  }
}

TEST(Audio, ReplacedTestAnswersUntilRestored) {
  // The replacement outlives the test, so the previous check has to be put back. Use EXPECT and
  // not ASSERT in between: an early return would leave the fake in place for later tests.
  WaveFormatTest previous = ReplaceWaveFormatTest([](uint32_t rate, uint16_t, uint16_t) { return rate == 1; });
  EXPECT_TRUE(IsFormatSupported(1, 16, 2));
  EXPECT_FALSE(IsFormatSupported(44100, 16, 2));
  ReplaceWaveFormatTest(previous);
}

TEST(PcmPlayer, PlaysWholeAndSplitFramesOnADevice) {
  PcmPlayer player;
  std::string problem;
  ASSERT_TRUE(player.Open(44100, 16, 2, problem, kNullDevice)) << problem;
  // 4410 frames of 4 bytes, a tenth of a second. The first write brings 3 bytes, less than one
  // frame, and the second starts with the byte that completes it.
  std::vector<unsigned char> pcm(4410 * 4, 0x10);
  // Writes that cut frames apart must still all reach the device.
  EXPECT_TRUE(player.Write(pcm.data(), 3, problem)) << problem;
  EXPECT_TRUE(player.Write(pcm.data() + 3, pcm.size() - 3, problem)) << problem;
  player.Finish();
  // Finish closes the output, so a later write fails with a message instead of reopening the
  // device.
  EXPECT_FALSE(player.Write(pcm.data(), 4, problem));
  EXPECT_EQ(problem, "the sound output is not open");
}

TEST(PcmPlayer, ReportsAMissingDeviceAndAnUnplayableFormat) {
  struct Case {
    const char* device;
    uint16_t bits;
    const char* starts;
  };
  const Case cases[] = {{kNoDevice, 16, "no sound output ("}, {kNullDevice, 12, "the sound output cannot play 12-bit"}};
  for (const Case& c : cases) {
    PcmPlayer player;
    std::string problem;
    EXPECT_FALSE(player.Open(44100, c.bits, 2, problem, c.device));
    // rfind from position 0 is a prefix test; the rest of the message is left open.
    EXPECT_EQ(problem.rfind(c.starts, 0), 0u) << problem;
  }
}

}  // namespace
}  // namespace platform
