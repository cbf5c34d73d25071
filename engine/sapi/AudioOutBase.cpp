/*
 * Passes unit bytes straight to a registered callback without queueing them. Send and PassThrough
 * share Deliver, which returns the callback's own result, or 0 when none is set. Process also
 * dumps the data, reduces the result to 0 or 1 and counts a missing callback as success.
 */
#include "engine/sapi/AudioOutBase.h"

#include "engine/framework/DataDumps.h"

namespace snv {

AudioOutBase::~AudioOutBase() = default;

const char* AudioOutBase::GetName() const { return "AudioOutBase"; }

void AudioOutBase::DumpData(const uint8_t*, uint32_t length) { DumpAudioData(length); }

int AudioOutBase::Deliver(const uint8_t* units, uint32_t length) {
  if (callback_ == nullptr) return 0;
  // Runs before the callback answers, so it also sees units that the callback then refuses.
  RememberSent(units, length);
  return callback_(units, length, user_);
}

int AudioOutBase::Send(const uint8_t* units, uint32_t length) { return Deliver(units, length); }

int AudioOutBase::PassThrough(const uint8_t* units, uint32_t length) { return Deliver(units, length); }

int AudioOutBase::Process(const uint8_t* units, uint32_t length) {
  if (units == nullptr || length == 0) return 1;
  Dump(units, length);
  if (callback_ == nullptr) return 1;  // no owner listening: nothing to deliver to
  return callback_(units, length, user_) != 0 ? 1 : 0;
}

void AudioOutBase::SetFlag(uint32_t mask, int on) { Base::SetFlag(mask, on); }

void AudioOutBase::EndOfInput() {}

void AudioOutBase::SetOutputCallback(OutputCallback callback, void* user) {
  callback_ = callback;
  user_ = user;
}

}  // namespace snv
