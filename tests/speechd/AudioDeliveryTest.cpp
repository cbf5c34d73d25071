/*
 * Feeds PCM bytes and bookmark events to an AudioDelivery and reads back what it sent to a sink.
 * Mark hands over events with byte offsets, and Write or Audio supplies the samples. The sink's
 * text is then split into lines and folded into items such as "audio 20" or "mark start", so that
 * an expectation shows audio and marks in the order they left. Finish brings out the marks that no
 * audio has reached.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/speechd/ModuleReplies.h"
#include "tools/sd_sonvel/AudioDelivery.h"

namespace sonvel::module {
namespace {

using test::ItemTexts;
using test::ModuleItems;
using test::SplitLines;
using Lines = std::vector<std::string>;

// 1000 frames a second: a block holds 20 frames.
constexpr PcmFormat kMono{1000, 16, 1};
// A stereo frame is 4 bytes and a 16-bit mono one 2, which is what turns a mark's byte offset into
// a frame.
constexpr PcmFormat kStereo{1000, 16, 2};

// Widens char by char, which is right for the ASCII names used here.
std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

class Delivery : public testing::Test {
 protected:
  // Frames of 16-bit mono counting up from first.
  static std::vector<int16_t> Ramp(int16_t first, size_t count) {
    std::vector<int16_t> frames;
    for (size_t i = 0; i < count; ++i) frames.push_back(static_cast<int16_t>(first + static_cast<int16_t>(i)));
    return frames;
  }
  static void Write(AudioDelivery& delivery, const std::vector<int16_t>& samples) {
    delivery.Audio(samples.data(), samples.size() * sizeof(int16_t));
  }
  // A bookmark event at that byte offset of the engine's stream.
  void Mark(AudioDelivery& delivery, const std::string& name, uint64_t offset) {
    // The event carries a bare pointer to the name, so the text is stored in the fixture and the
    // pointer taken from the stored element, not from a temporary.
    names_.push_back(Wide(name));
    SPEVENT event{};
    event.eEventId = SPEI_TTS_BOOKMARK;
    event.elParamType = SPET_LPARAM_IS_STRING;
    event.ullAudioStreamOffset = offset;
    event.wParam = names_.back().size();
    event.lParam = reinterpret_cast<LPARAM>(names_.back().c_str());
    delivery.Event(event);
  }
  Lines Items() const { return ItemTexts(ModuleItems(SplitLines(sink_.Text()))); }

  StringSink sink_;
  std::vector<std::u16string> names_;
};

TEST_F(Delivery, AudioGoesOutInBlocksOfAChunk) {
  AudioDelivery delivery(sink_, kMono);
  Write(delivery, Ramp(0, 50));
  // The last 10 frames of the first write went out with it and are not joined with these 5.
  Write(delivery, Ramp(50, 5));
  std::vector<test::ModuleItem> items = ModuleItems(SplitLines(sink_.Text()));
  ASSERT_EQ(ItemTexts(items), (Lines{"audio 20", "audio 20", "audio 10", "audio 5"}));
  EXPECT_EQ(items[1].samples, Ramp(20, 20));
  EXPECT_EQ(items[3].samples, Ramp(50, 5));
  EXPECT_EQ(delivery.FramesSent(), 55u);
}

// Each mark leaves once the audio before its offset has, and before the
// audio after it, cutting a block where it falls.
TEST_F(Delivery, MarksSitAtTheAudioPositionsOfTheirEvents) {
  AudioDelivery delivery(sink_, kMono);
  Mark(delivery, "start", 0);
  // Offsets are bytes: 60 is frame 30, so the second block is cut from 20 frames to 10.
  Mark(delivery, "thirty", 60);
  Mark(delivery, "also thirty", 60);
  Write(delivery, Ramp(0, 50));
  Mark(delivery, "fifty", 100);
  Mark(delivery, "late", 80);  // behind an earlier one: after it, in order
  // Byte 200 is frame 100, but only 60 frames are written, so this mark has to come out with
  // Finish.
  Mark(delivery, "end", 200);
  Write(delivery, Ramp(50, 10));
  delivery.Finish();
  EXPECT_EQ(Items(), (Lines{"mark start", "audio 20", "audio 10", "mark thirty", "mark also thirty", "audio 20",
                            "mark fifty", "mark late", "audio 10", "mark end"}));
}

TEST_F(Delivery, StereoIsMixedToMono) {
  AudioDelivery delivery(sink_, kStereo);
  // The pairs average to 200, -32768, 32767 and 0. The extreme pairs need a sum wider than 16
  // bits, and -5 + 4 shows halving towards zero, where a shift would give -1.
  const int16_t frames[] = {100, 300, -32768, -32768, 32767, 32767, -5, 4};
  Mark(delivery, "second frame", 4);
  delivery.Audio(frames, sizeof frames);
  std::vector<test::ModuleItem> items = ModuleItems(SplitLines(sink_.Text()));
  ASSERT_EQ(ItemTexts(items), (Lines{"audio 1", "mark second frame", "audio 3"}));
  EXPECT_EQ(items[0].samples, (std::vector<int16_t>{200}));
  EXPECT_EQ(items[2].samples, (std::vector<int16_t>{-32768, 32767, 0}));
}

TEST_F(Delivery, EightBitAudioIsWidened) {
  AudioDelivery delivery(sink_, PcmFormat{1000, 8, 1});
  // Unsigned 8-bit samples are silent at 128, so each becomes (value - 128) * 256: 255 gives 32512
  // and 0 gives -32768.
  const uint8_t frames[] = {128, 255, 0};
  delivery.Audio(frames, sizeof frames);
  std::vector<test::ModuleItem> items = ModuleItems(SplitLines(sink_.Text()));
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].samples, (std::vector<int16_t>{0, 127 * 256, -128 * 256}));
}

TEST_F(Delivery, AFrameSplitBetweenWritesIsJoined) {
  AudioDelivery delivery(sink_, kStereo);
  // Little-endian samples 16 and 48, cut in the middle of the second one; they average to 32. The
  // fifth byte starts a frame that is never completed and yields no output.
  const uint8_t bytes[] = {0x10, 0x00, 0x30, 0x00, 0x01};
  delivery.Audio(bytes, 3);
  delivery.Audio(bytes + 3, 2);
  std::vector<test::ModuleItem> items = ModuleItems(SplitLines(sink_.Text()));
  ASSERT_EQ(ItemTexts(items), (Lines{"audio 1"}));
  EXPECT_EQ(items[0].samples, (std::vector<int16_t>{(0x10 + 0x30) / 2}));
}

// A sink that stops the delivery when its first block arrives, as a STOP
// read meanwhile does: the rest of a long write never goes out.
class StoppingSink final : public MessageSink {
 public:
  // Runs inside the delivery's own Audio call, so the stop has to be noticed there before the next
  // block goes out.
  void Send(std::string_view message) override {
    text += message;
    if (delivery != nullptr) delivery->Stop();
  }
  // Not owned. Set after construction, because the delivery needs the sink first.
  AudioDelivery* delivery = nullptr;
  std::string text;
};

TEST_F(Delivery, StopEndsTheOutputWithinOneBlock) {
  StoppingSink stopping;
  AudioDelivery delivery(stopping, kMono);
  stopping.delivery = &delivery;
  Write(delivery, Ramp(0, 1000));  // a second of audio in one write
  // Nothing given after the stop may come out, neither this mark nor the audio that follows.
  Mark(delivery, "after", 0);
  Write(delivery, Ramp(0, 10));
  delivery.Finish();
  EXPECT_EQ(ItemTexts(ModuleItems(SplitLines(stopping.text))), (Lines{"audio 20"}));
  EXPECT_TRUE(delivery.Stopped());
  EXPECT_FALSE(delivery.Paused());
}

TEST_F(Delivery, PauseEndsJustAfterTheServersNextMark) {
  int halted = 0;
  AudioDelivery delivery(sink_, kMono, [&halted] { ++halted; });
  // Given before the pause is asked for, so it does not count as the next server mark.
  Mark(delivery, "__spd_1", 0);
  delivery.PauseAtServerMark();
  // Lacks the __spd_ prefix, so the audio runs on past it to __spd_2 at byte 40, frame 20. The
  // other 60 frames and __spd_3 are dropped, and the callback runs once.
  Mark(delivery, "own", 20);
  Mark(delivery, "__spd_2", 40);
  Mark(delivery, "__spd_3", 60);
  Write(delivery, Ramp(0, 80));
  delivery.Finish();
  EXPECT_EQ(Items(), (Lines{"mark __spd_1", "audio 10", "mark own", "audio 10", "mark __spd_2"}));
  EXPECT_TRUE(delivery.Paused());
  EXPECT_EQ(halted, 1);
}

TEST_F(Delivery, MarksWithoutAudioArriveAtTheEnd) {
  AudioDelivery delivery(sink_, kStereo);
  Mark(delivery, "eins", 0);
  // Byte 4000 is frame 1000, which no audio reaches; Finish sends both marks in their order.
  Mark(delivery, "zwei", 4000);
  delivery.Finish();
  EXPECT_EQ(Items(), (Lines{"mark eins", "mark zwei"}));
}

}  // namespace
}  // namespace sonvel::module
