/*
 * Plays PCM through blocking writes to an ALSA device. Open sets the device up and only then fills
 * device_, whose presence marks the player as open; Write, Finish and Stop look at it first. Write
 * sends whole frames and keeps a split one for the next call. Finish lets the queued sound play
 * out and Stop drops it; both close the handle and leave the player ready for another Open.
 */
#include <alsa/asoundlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/audio/AlsaDevice.h"
#include "platform/audio/PcmPlayer.h"

namespace platform {

struct PcmPlayer::Device {
  snd_pcm_t* pcm = nullptr;
  size_t frameBytes = 0;
  std::vector<unsigned char> partial;  // the start of a frame split between writes
};

PcmPlayer::PcmPlayer() = default;

PcmPlayer::~PcmPlayer() { Stop(); }

bool PcmPlayer::Open(uint32_t sampleRate, uint16_t bitsPerSample, uint16_t channels, std::string& problem,
                     const char* device) {
  // Opening again cuts off whatever the earlier device still had queued.
  Stop();
  alsa::SilenceLibraryMessages();
  int format = alsa::SampleFormatFor(bitsPerSample);
  if (format < 0 || channels == 0) {
    problem = "the sound output cannot play " + std::to_string(bitsPerSample) + "-bit audio";
    return false;
  }
  // Held in a local until the format is accepted, so a failed Open leaves the player closed.
  snd_pcm_t* pcm = nullptr;
  int error = snd_pcm_open(&pcm, device, SND_PCM_STREAM_PLAYBACK, 0);
  if (error < 0) {
    problem = std::string("no sound output (") + snd_strerror(error) + ")";
    return false;
  }
  // Half a second of buffering, resampling allowed.
  error = snd_pcm_set_params(pcm, static_cast<snd_pcm_format_t>(format), SND_PCM_ACCESS_RW_INTERLEAVED, channels,
                             sampleRate, 1, 500000);
  if (error < 0) {
    snd_pcm_close(pcm);
    problem = std::string("the sound output refuses the format (") + snd_strerror(error) + ")";
    return false;
  }
  device_ = std::make_unique<Device>();
  device_->pcm = pcm;
  // 24-bit stereo gives 2 * 3 = 6 bytes, which relies on the packed 24-bit format from
  // SampleFormatFor.
  device_->frameBytes = static_cast<size_t>(channels) * (bitsPerSample / 8u);
  return true;
}

bool PcmPlayer::Write(const void* data, size_t bytes, std::string& problem) {
  if (!device_) {
    problem = "the sound output is not open";
    return false;
  }
  std::vector<unsigned char>& pending = device_->partial;
  const auto* in = static_cast<const unsigned char*>(data);
  // New bytes go behind the kept ones, which joins a split frame again. With 4-byte frames, 3 kept
  // and 6 new bytes make 9: two frames are played and 1 byte stays.
  pending.insert(pending.end(), in, in + bytes);
  size_t frames = pending.size() / device_->frameBytes;
  size_t done = 0;
  while (done < frames) {
    // Counts in frames, not bytes, and may take fewer than offered, hence the loop.
    snd_pcm_sframes_t wrote = snd_pcm_writei(device_->pcm, pending.data() + done * device_->frameBytes, frames - done);
    if (wrote < 0) {
      // An underrun or a suspend is recovered from; anything else ends playback.
      int error = snd_pcm_recover(device_->pcm, static_cast<int>(wrote), 1);
      if (error < 0) {
        problem = std::string("sound output failed (") + snd_strerror(error) + ")";
        return false;
      }
      // done has not moved, so the same frames are offered again.
      continue;
    }
    done += static_cast<size_t>(wrote);
  }
  pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(frames * device_->frameBytes));
  return true;
}

void PcmPlayer::Finish() {
  if (!device_) return;
  // Blocks until the queued frames have been played. A split frame still in partial is discarded
  // with the Device.
  snd_pcm_drain(device_->pcm);
  snd_pcm_close(device_->pcm);
  device_.reset();
}

void PcmPlayer::Stop() {
  if (!device_) return;
  snd_pcm_drop(device_->pcm);
  snd_pcm_close(device_->pcm);
  device_.reset();
}

}  // namespace platform
