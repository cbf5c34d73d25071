/*
 * Plays PCM through the waveOut functions in buffers of about a quarter of a second. Write gathers
 * bytes and passes each full buffer to Queue, which waits while four are outstanding. The driver
 * signals an event as buffers finish, and ReleaseDone takes them off the queue in order. Finish
 * queues the remaining whole frames and waits for them, while Stop cuts playback short; in both
 * cases the Device destructor closes the device.
 */
#include <windows.h>
#include <mmsystem.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/PcmPlayer.h"
#include "platform/win32/PcmWaveFormat.h"

namespace platform {

namespace {

// A quarter of a second per buffer, at most four queued: about as much
// buffering as elsewhere.
constexpr size_t kQueuedBuffers = 4;

// The driver holds the address of header, and header points into bytes, so neither may move or go
// away until the header is unprepared. That is why the queue stores pointers to these.
struct QueuedBuffer {
  std::vector<char> bytes;
  WAVEHDR header{};
};

}  // namespace

struct PcmPlayer::Device {
  HWAVEOUT wave = nullptr;
  HANDLE doneEvent = nullptr;
  size_t frameBytes = 0;
  size_t bufferBytes = 0;
  std::vector<char> pending;  // bytes not yet queued, whole frames and a split one
  std::deque<std::unique_ptr<QueuedBuffer>> queued;

  // The order matters: the reset marks all outstanding buffers as done, so ReleaseDone can finish,
  // and waveOutClose fails while buffers are still queued. The event goes last because the driver
  // signals it until the device is closed.
  ~Device() {
    if (wave != nullptr) {
      waveOutReset(wave);
      ReleaseDone(true);
      waveOutClose(wave);
    }
    if (doneEvent != nullptr) CloseHandle(doneEvent);
  }

  // Unprepares the finished buffers at the head of the queue; with all, waits
  // for every buffer.
  void ReleaseDone(bool all) {
    while (!queued.empty()) {
      QueuedBuffer& head = *queued.front();
      // Buffers play in the order they were queued, so when the head is unfinished the ones behind
      // it are too.
      if ((head.header.dwFlags & WHDR_DONE) == 0) {
        if (!all) return;
        // The event resets itself and several signals can merge into one, so the flag decides and
        // the wait is cut off after 50 ms to look again.
        WaitForSingleObject(doneEvent, 50);
        continue;
      }
      waveOutUnprepareHeader(wave, &head.header, sizeof head.header);
      queued.pop_front();
    }
  }

  // Copies the bytes, so the caller may change its own buffer afterwards. Blocks while the queue
  // is full.
  bool Queue(const char* bytes, size_t size, std::string& problem) {
    while (queued.size() >= kQueuedBuffers) {
      ReleaseDone(false);
      if (queued.size() >= kQueuedBuffers) WaitForSingleObject(doneEvent, 50);
    }
    auto buffer = std::make_unique<QueuedBuffer>();
    buffer->bytes.assign(bytes, bytes + size);
    buffer->header.lpData = buffer->bytes.data();
    buffer->header.dwBufferLength = static_cast<DWORD>(size);
    MMRESULT result = waveOutPrepareHeader(wave, &buffer->header, sizeof buffer->header);
    if (result == MMSYSERR_NOERROR) result = waveOutWrite(wave, &buffer->header, sizeof buffer->header);
    if (result != MMSYSERR_NOERROR) {
      // Must come before the buffer is freed on return; for a header that was never prepared it
      // has no effect.
      waveOutUnprepareHeader(wave, &buffer->header, sizeof buffer->header);
      problem = "sound output failed (wave error " + std::to_string(result) + ")";
      return false;
    }
    // Only buffers the driver took are queued; ReleaseDone would wait forever for the done flag of
    // any other.
    queued.push_back(std::move(buffer));
    return true;
  }
};

PcmPlayer::PcmPlayer() = default;

PcmPlayer::~PcmPlayer() { Stop(); }

// The device name is not used: Windows plays through the wave mapper.
bool PcmPlayer::Open(uint32_t sampleRate, uint16_t bitsPerSample, uint16_t channels, std::string& problem,
                     const char*) {
  Stop();
  if (channels == 0 || (bitsPerSample != 8 && bitsPerSample != 16)) {
    problem = "the sound output cannot play " + std::to_string(bitsPerSample) + "-bit audio";
    return false;
  }
  // Until the end a local owns the Device, so each early return also frees the event.
  auto device = std::make_unique<Device>();
  device->doneEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  if (device->doneEvent == nullptr) {
    problem = "no sound output (no event)";
    return false;
  }
  WAVEFORMATEX format = win32::PcmWaveFormat(sampleRate, bitsPerSample, channels);
  MMRESULT result = waveOutOpen(&device->wave, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(device->doneEvent), 0,
                                CALLBACK_EVENT);
  if (result != MMSYSERR_NOERROR) {
    // Keeps the destructor from making wave calls on a device that did not open.
    device->wave = nullptr;
    problem = result == WAVERR_BADFORMAT ? "the sound output refuses the format"
                                         : "no sound output (wave error " + std::to_string(result) + ")";
    return false;
  }
  device->frameBytes = format.nBlockAlign;
  // Rounded down to whole frames, but at least one. At 44100 bytes a second with 2-byte frames, a
  // quarter is 11025 bytes, or 5512 frames, so the buffer holds 11024 bytes.
  device->bufferBytes = std::max<size_t>(format.nAvgBytesPerSec / 4 / device->frameBytes, 1) * device->frameBytes;
  device_ = std::move(device);
  return true;
}

bool PcmPlayer::Write(const void* data, size_t bytes, std::string& problem) {
  if (!device_) {
    problem = "the sound output is not open";
    return false;
  }
  const auto* in = static_cast<const char*>(data);
  std::vector<char>& pending = device_->pending;
  pending.insert(pending.end(), in, in + bytes);
  size_t offset = 0;
  // Less than a full buffer stays in pending, so a short sound is not heard until more arrives or
  // Finish is called.
  while (pending.size() - offset >= device_->bufferBytes) {
    if (!device_->Queue(pending.data() + offset, device_->bufferBytes, problem)) return false;
    offset += device_->bufferBytes;
  }
  pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(offset));
  return true;
}

void PcmPlayer::Finish() {
  if (!device_) return;
  std::vector<char>& pending = device_->pending;
  // Leaves out a split frame at the end: with 4-byte frames, 10 pending bytes give 8.
  size_t whole = pending.size() / device_->frameBytes * device_->frameBytes;
  std::string ignored;
  if (whole > 0) device_->Queue(pending.data(), whole, ignored);
  // Has to finish before the reset below, because the destructor's waveOutReset would cut off what
  // is still playing.
  device_->ReleaseDone(true);
  device_.reset();
}

void PcmPlayer::Stop() { device_.reset(); }

}  // namespace platform
