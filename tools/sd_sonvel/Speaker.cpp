/*
 * Runs each message on a worker thread, while Stop and Pause reach it from the caller's thread
 * through flags and two pointers guarded by one mutex. Start joins the previous thread, resets the
 * flags and launches Run, which speaks passage after passage and sends one closing event.
 * SpeakPassage publishes its delivery and site for as long as the engine speaks, so a request can
 * interrupt it halfway.
 */
#include "tools/sd_sonvel/Speaker.h"

#include <stdexcept>

#include "tools/enginehost/EngineLibrary.h"
#include "tools/sd_sonvel/Messages.h"

namespace sonvel::module {

Speaker::Speaker(MessageSink& sink, ModuleLog& log, std::string engineLibrary)
    : sink_(sink), log_(log), engineLibrary_(std::move(engineLibrary)) {}

Speaker::~Speaker() {
  Stop();
  Join();
}

// Works on the caller's thread without a lock, so no message may be in progress: the speaking
// thread may replace the same engine.
void Speaker::Prepare(const std::string& voice) { EngineFor(voice); }

bool Speaker::Speaking() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return speaking_;
}

void Speaker::Start(SpeechMessage message) {
  Join();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    speaking_ = true;
    stopRequested_ = false;
    pauseRequested_ = false;
    // Decided once per message, because Pause runs on another thread and has no access to the
    // message itself.
    pauseMeansStop_ = !message.hasServerMarks;
  }
  thread_ = std::thread([this, message = std::move(message)]() mutable { Run(std::move(message)); });
}

void Speaker::Stop() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!speaking_) return;
  stopRequested_ = true;
  if (delivery_ != nullptr) delivery_->Stop();
  if (site_ != nullptr) site_->RequestAbort();
}

// Without a mark of the server's own to stop at, a pause stops at once.
void Speaker::Pause() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!speaking_) return;
  pauseRequested_ = true;
  if (!pauseMeansStop_) {
    if (delivery_ != nullptr) delivery_->PauseAtServerMark();
    return;
  }
  if (delivery_ != nullptr) delivery_->Stop();
  if (site_ != nullptr) site_->RequestAbort();
}

void Speaker::Join() {
  if (thread_.joinable()) thread_.join();
}

void Speaker::Run(SpeechMessage message) {
  sink_.Send(kBeginEvent);
  if (!message.soundIcon.empty()) sink_.Send(SoundIconEvent(message.soundIcon));
  bool paused = false;
  for (SpokenPassage& passage : message.passages) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (stopRequested_) break;
      if (pauseRequested_ && pauseMeansStop_) break;
    }
    if (SpeakPassage(passage, message)) {
      paused = true;
      break;
    }
  }
  std::string_view ending = kEndEvent;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // A pause that acts as a stop outranks a stop request, so when both came the server reads the
    // pause event.
    if (paused || (pauseRequested_ && pauseMeansStop_)) {
      ending = kPauseEvent;
    } else if (stopRequested_) {
      ending = kStopEvent;
    }
    // Idle before the last event: the server may send the next message as
    // soon as it reads it.
    speaking_ = false;
  }
  sink_.Send(ending);
}

// True when a pause ended the passage.
bool Speaker::SpeakPassage(SpokenPassage& passage, const SpeechMessage& message) {
  VoiceEngine* engine = nullptr;
  try {
    engine = &EngineFor(passage.voice);
  } catch (const std::exception& error) {
    log_.Write(ModuleLog::kErrors, std::string("cannot speak with voice ") + passage.voice + ": " + error.what());
    std::lock_guard<std::mutex> lock(mutex_);
    // Treated like a stop: the loop in Run ends before the next passage, and the message closes
    // with the stop event instead of the end event.
    stopRequested_ = true;
    return false;
  }
  HostSite* sitePointer = nullptr;
  // Delivery and site need each other. The delivery is built first and reaches the site through
  // this pointer, which stays null until the site exists.
  AudioDelivery delivery(sink_, engine->Format(), [&sitePointer] {
    if (sitePointer != nullptr) sitePointer->RequestAbort();
  });
  HostSite site(
      [&delivery](const void* data, size_t bytes, std::string&) {
        delivery.Audio(data, bytes);
        return true;
      },
      [&delivery](const SPEVENT& event) { delivery.Event(event); }, message.siteRate, message.siteVolume);
  sitePointer = &site;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    delivery_ = &delivery;
    site_ = &site;
    // A request that came while the engine was being set up found both pointers null and set just
    // the flags, so it is carried out here.
    if (stopRequested_ || (pauseRequested_ && pauseMeansStop_)) {
      delivery.Stop();
      site.RequestAbort();
    }
    if (pauseRequested_) delivery.PauseAtServerMark();
  }
  HRESULT result = engine->Speak(passage.fragments, site);
  if (FAILED(result)) log_.Write(ModuleLog::kErrors, "the engine could not speak (" + HresultText(result) + ")");
  delivery.Finish();
  std::lock_guard<std::mutex> lock(mutex_);
  // Cleared under the lock before the two locals go away, since Stop and Pause call through these
  // pointers while holding it.
  delivery_ = nullptr;
  site_ = nullptr;
  return delivery.Paused();
}

VoiceEngine& Speaker::EngineFor(const std::string& voice) {
  if (engine_ == nullptr || engine_->voice() != voice) {
    // The old engine goes before the new one is built. If that throws, engine_ stays null and the
    // next call tries again.
    engine_.reset();
    engine_ = std::make_unique<VoiceEngine>(voice, engineLibrary_);
  }
  return *engine_;
}

}  // namespace sonvel::module
