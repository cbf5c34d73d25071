/*
 * Checks what the end of the synthesis chain hands on and what it returns. The tests pass built
 * units or empty input to a module and read the outcome from a Delivered behind the owner callback
 * or from a Receiver linked after the module. Both keep copies of the bytes, so the contents can
 * be compared once the call is over.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/chain/MainBase.h"
#include "engine/framework/Records.h"
#include "engine/framework/TextReference.h"
#include "engine/signal/MSeg2AudioBase.h"
#include "tests/sapi/ScriptedEngine.h"

namespace snv {
namespace {

struct Delivered {
  int calls = 0;
  int answer = 1;
  std::vector<std::string> streams;
};

// The user pointer is the test's Delivered, so that object has to outlive the calls into the
// module. Its answer goes back as the return value, which lets a test play an owner that refuses.
int Collect(const uint8_t* units, uint32_t length, void* user) {
  auto* delivered = static_cast<Delivered*>(user);
  ++delivered->calls;
  delivered->streams.emplace_back(reinterpret_cast<const char*>(units), length);
  return delivered->answer;
}

// The module after MSeg2AudioBase, keeping what reaches it.
class Receiver final : public Base {
 public:
  using Base::Base;
  std::vector<std::string> streams;
  int Process(const uint8_t* units, uint32_t length) override {
    streams.emplace_back(reinterpret_cast<const char*>(units), length);
    return 1;
  }
};

TEST(AudioOutBase, EmptyInputIsAcceptedWithoutCallingTheOwner) {
  Delivered delivered;
  AudioOutBase out(nullptr);
  out.SetOutputCallback(&Collect, &delivered);
  EXPECT_EQ(out.Process(nullptr, 0), 1);
  // A valid pointer with length 0 counts as empty too.
  uint8_t byte = 0;
  EXPECT_EQ(out.Process(&byte, 0), 1);
  EXPECT_EQ(delivered.calls, 0);
}

TEST(AudioOutBase, OwnersRefusalTravelsBackToTheCaller) {
  for (int answer : {1, 0}) {
    Delivered delivered;
    delivered.answer = answer;
    MainBase engine;
    engine.SetOutputCallback(&Collect, &delivered);
    std::string unit = test::OutputUnit({test::WordRecord(0, 3)}, "");
    EXPECT_EQ(engine.Process(reinterpret_cast<const uint8_t*>(unit.data()), static_cast<uint32_t>(unit.size())),
              answer);
    EXPECT_GE(delivered.calls, 1);
  }
}

TEST(AudioOutBase, SendWithoutOwnerDeliversNothing) {
  AudioOutBase out(nullptr);
  std::string unit = test::OutputUnit({}, "abcd");
  const auto* bytes = reinterpret_cast<const uint8_t*>(unit.data());
  EXPECT_EQ(out.Send(bytes, static_cast<uint32_t>(unit.size())), 0);
  EXPECT_EQ(out.PassThrough(bytes, static_cast<uint32_t>(unit.size())), 0);
  Delivered delivered;
  // 7 is neither 0 nor 1, so getting it back shows that Send returns the owner's own answer and
  // not a mere success flag.
  delivered.answer = 7;
  out.SetOutputCallback(&Collect, &delivered);
  EXPECT_EQ(out.Send(bytes, static_cast<uint32_t>(unit.size())), 7);
  EXPECT_EQ(out.LastData(), bytes);
  EXPECT_EQ(out.LastLength(), unit.size());
}

TEST(MSeg2AudioBase, PassesRecordsButNoDataThatIsNotSound) {
  MSeg2AudioBase module(nullptr);
  Receiver receiver(&module);
  const char text[] = "Haus";
  UnitWriter writer;
  Stream stream;
  rec::AddOffsetLength(writer, rec::MsgWord, 0, 4);
  AppendTextReference(writer, text, 4);
  writer.FlushUnit(stream);
  rec::AddU8(writer, rec::MsgPhon, 0x21);
  writer.AppendData("\x01\x02\x03", 3);
  writer.FlushUnit(stream);
  writer.AppendData("only data", 9);
  writer.FlushUnit(stream);

  ASSERT_EQ(module.Process(stream.Data(), stream.Length()), 1);
  ASSERT_EQ(receiver.streams.size(), 1u);
  // Three units go in and three come out, each with data:0, even the last one, which held nothing
  // but data. The phoneme code 0x21 is printed in decimal as 33.
  EXPECT_EQ(test::DescribeUnits(receiver.streams[0]),
            (std::vector<std::string>{"MsgWord(0,4) data:0", "MsgPhon(33) data:0", "data:0"}));
  EXPECT_EQ(module.Process(nullptr, 0), 1);
  EXPECT_EQ(receiver.streams.size(), 1u);
}

}  // namespace
}  // namespace snv
