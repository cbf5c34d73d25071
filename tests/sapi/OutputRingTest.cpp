#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <string>
#include <thread>
#include <vector>

#include "engine/sapi/OutputRing.h"

namespace snv {
namespace {

std::string Payload(size_t n, int seed) {
  std::string bytes(n, '\0');
  for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<char>('a' + (seed + static_cast<int>(i)) % 26);
  return bytes;
}

std::string Take(OutputRing& ring, uint8_t* type = nullptr) {
  OutputRing::Entry entry;
  if (!ring.Peek(entry)) return "<empty>";
  if (type != nullptr) *type = entry.type;
  std::string bytes(reinterpret_cast<const char*>(entry.payload), entry.length);
  ring.Consume(entry);
  return bytes;
}

TEST(OutputRing, EntryMustEndBeforeTheBlockEnd) {
  struct Case {
    uint32_t n;
    bool fits;
  };
  // 64 bytes: header 5, so 58 payload bytes end at 63, the last that fits.
  for (const Case& c : {Case{0, true}, Case{57, true}, Case{58, true}, Case{59, false}, Case{64, false}}) {
    OutputRing ring(64);
    EXPECT_EQ(ring.TryPut(RingAudio, Payload(c.n, 0).data(), c.n), c.fits) << c.n;
  }
  OutputRing ring(64);
  EXPECT_EQ(ring.MaxPayload(), 58u);
}

TEST(OutputRing, WrapsAroundKeepingOrderAndBytes) {
  // Writer and reader take turns on a small ring so that entries of every
  // size wrap at every position; a model queue says what must come out.
  OutputRing ring(97);
  std::deque<std::string> model;
  uint64_t produced = 0;
  int seed = 0;
  for (int round = 0; round < 2000; ++round) {
    size_t n = static_cast<size_t>((round * 7) % 40);
    std::string bytes = Payload(n, seed++);
    if (ring.TryPut(RingAudio, bytes.data(), static_cast<uint32_t>(n))) {
      model.push_back(bytes);
      produced += n;
    } else {
      ASSERT_FALSE(model.empty()) << "an empty ring refused " << n << " bytes";
    }
    // Drain one entry every round, and everything every fifth round.
    int drains = round % 5 == 0 ? static_cast<int>(model.size()) : (round % 2 == 0 ? 1 : 0);
    for (int i = 0; i < drains; ++i) {
      uint8_t type = 0;
      ASSERT_EQ(Take(ring, &type), model.front()) << "round " << round;
      EXPECT_EQ(type, RingAudio);
      model.pop_front();
    }
  }
  while (!model.empty()) {
    ASSERT_EQ(Take(ring), model.front());
    model.pop_front();
  }
  EXPECT_EQ(Take(ring), "<empty>");
  EXPECT_EQ(ring.Produced(), produced);
  EXPECT_EQ(ring.Consumed(), produced);
  EXPECT_TRUE(ring.Drained());
}

TEST(OutputRing, EmptyRingNearItsEndTakesTheEntryOnceTheReaderFollowsTheWrap) {
  OutputRing ring(64);
  std::string small = Payload(30, 0);
  std::string large = Payload(40, 1);
  ASSERT_TRUE(ring.TryPut(RingAudio, small.data(), 30));
  ASSERT_EQ(Take(ring), small);
  // Empty at offset 35: 40 bytes fit neither before the end nor before the
  // read pointer, so a wrap marker is left for the reader.
  while (ring.WaitData(0) || ring.WaitSpace(0)) {
  }
  EXPECT_FALSE(ring.TryPut(RingAudio, large.data(), 40));
  // The reader, waiting for data, is woken to follow the marker.
  EXPECT_TRUE(ring.WaitData(0));
  EXPECT_EQ(Take(ring), "<empty>");
  // Following the marker frees the room, and says so to a waiting writer.
  EXPECT_TRUE(ring.WaitSpace(0));
  EXPECT_TRUE(ring.TryPut(RingAudio, large.data(), 40));
  EXPECT_EQ(Take(ring), large);
}

TEST(OutputRing, EntriesThatCanNeverFitAreRefusedWithoutWaiting) {
  OutputRing ring(64);
  int asked = 0;
  std::string big = Payload(59, 0);
  EXPECT_FALSE(ring.Put(RingAudio, big.data(), 59, [&] { return ++asked < 100; }));
  EXPECT_EQ(asked, 0);
}

TEST(OutputRing, ClearDiscardsEntriesAndIgnoresAStaleConsume) {
  OutputRing ring(64);
  ASSERT_TRUE(ring.TryPut(RingWord, "12345678", 8));
  OutputRing::Entry stale;
  ASSERT_TRUE(ring.Peek(stale));
  ring.Clear();
  EXPECT_FALSE(ring.IsCurrent(stale));
  ring.Consume(stale);  // the worker finishing an entry the speak thread discarded
  EXPECT_EQ(ring.Consumed(), 0u);
  ASSERT_TRUE(ring.TryPut(RingSentence, "abcd", 4));
  uint8_t type = 0;
  EXPECT_EQ(Take(ring, &type), "abcd");
  EXPECT_EQ(type, RingSentence);
  EXPECT_TRUE(ring.Drained());
}

TEST(OutputRing, FullRingBlocksTheWriterUntilTheReaderDrains) {
  OutputRing ring(64);
  std::string first = Payload(40, 1);
  std::string second = Payload(30, 2);
  ASSERT_TRUE(ring.TryPut(RingAudio, first.data(), 40));

  std::atomic<bool> waiting{false};
  std::atomic<bool> done{false};
  std::thread writer([&] {
    bool put = ring.Put(RingAudio, second.data(), 30, [&] {
      waiting = true;
      return true;
    });
    done = put;
  });
  while (!waiting) std::this_thread::yield();
  // The second entry is not in the ring while the first fills it.
  EXPECT_FALSE(done);
  EXPECT_EQ(ring.Produced(), 40u);
  EXPECT_EQ(Take(ring), first);
  writer.join();
  EXPECT_TRUE(done);
  EXPECT_EQ(Take(ring), second);
}

TEST(OutputRing, WriterGivesUpWhenAskedToStop) {
  OutputRing ring(64);
  std::string first = Payload(50, 1);
  ASSERT_TRUE(ring.TryPut(RingAudio, first.data(), 50));
  int asked = 0;
  EXPECT_FALSE(ring.Put(RingAudio, first.data(), 50, [&] { return ++asked < 3; }));
  EXPECT_EQ(asked, 3);
  EXPECT_EQ(ring.Produced(), 50u);
}

TEST(OutputRing, ConcurrentWriterAndReaderDeliverEverything) {
  OutputRing ring(256);
  constexpr int Count = 3000;
  std::thread writer([&] {
    for (int i = 0; i < Count; ++i) {
      std::string bytes = Payload(static_cast<size_t>(i % 90), i);
      ASSERT_TRUE(ring.Put(RingAudio, bytes.data(), static_cast<uint32_t>(bytes.size()), [] { return true; }));
    }
  });
  for (int i = 0; i < Count;) {
    OutputRing::Entry entry;
    if (!ring.Peek(entry)) {
      ring.WaitData(50);
      continue;
    }
    ASSERT_EQ(std::string(reinterpret_cast<const char*>(entry.payload), entry.length),
              Payload(static_cast<size_t>(i % 90), i));
    ring.Consume(entry);
    ++i;
  }
  writer.join();
  EXPECT_TRUE(ring.Drained());
}

}  // namespace
}  // namespace snv
