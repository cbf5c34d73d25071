#pragma once

#include <mutex>
#include <string>
#include <string_view>

// Where the module's replies and events go: the pipe to speech-dispatcher.
// Every message is written whole, so that the speaking thread's events and
// the command thread's replies never interleave inside one another.

namespace sonvel::module {

class MessageSink {
 public:
  virtual ~MessageSink() = default;
  virtual void Send(std::string_view message) = 0;
};

// A file descriptor, written with full writes under a lock. A reader that
// has gone away leaves nothing to tell: later messages are dropped.
class DescriptorSink final : public MessageSink {
 public:
  explicit DescriptorSink(int descriptor) : descriptor_(descriptor) {}
  void Send(std::string_view message) override;
  bool Broken() const;

 private:
  int descriptor_;
  mutable std::mutex mutex_;
  bool broken_ = false;
};

// Messages kept in memory, for tests.
class StringSink final : public MessageSink {
 public:
  void Send(std::string_view message) override;
  std::string Text() const;

 private:
  mutable std::mutex mutex_;
  std::string text_;
};

}  // namespace sonvel::module
