/*
 * Writes messages to a descriptor or gathers them in a string, each under the sink's own lock.
 */
#include "tools/sd_sonvel/MessageSink.h"

#include <unistd.h>

#include <cerrno>

namespace sonvel::module {

void DescriptorSink::Send(std::string_view message) {
  std::lock_guard<std::mutex> lock(mutex_);
  while (!broken_ && !message.empty()) {
    ssize_t written = write(descriptor_, message.data(), message.size());
    // A signal came before anything was written, so the same bytes are tried again.
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      broken_ = true;
      return;
    }
    // write may take only part of the message; the loop goes on with the rest.
    message.remove_prefix(static_cast<size_t>(written));
  }
}

bool DescriptorSink::Broken() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return broken_;
}

void StringSink::Send(std::string_view message) {
  std::lock_guard<std::mutex> lock(mutex_);
  text_ += message;
}

std::string StringSink::Text() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return text_;
}

}  // namespace sonvel::module
