/*
 * Takes in what an engine produces during a speak call and answers its questions about rate,
 * volume and stopping. Audio and events reach their sinks under one mutex, so the two never run at
 * the same time, whichever threads the engine calls from. A failing audio sink raises the same
 * flag as RequestAbort, and the engine learns of it from GetActions. That flag and the byte count
 * are atomic, so reading them does not wait for a running sink.
 */
#include "tools/enginehost/HostSite.h"

namespace sonvel {

namespace {

// SAPI's event interest for every text-to-speech event, with its two check bits.
constexpr ULONGLONG kAllTtsEvents = ((1ull << (SPEI_MAX_TTS + 1)) - (1ull << SPEI_MIN_TTS)) | 1ull << 30 | 1ull << 33;

}  // namespace

HostSite::HostSite(AudioSink audio, EventSink events, LONG rate, USHORT volume)
    : audio_(std::move(audio)), events_(std::move(events)), rate_(rate), volume_(volume) {}

std::string HostSite::SinkProblem() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return sinkProblem_;
}

HRESULT HostSite::QueryInterface(REFIID riid, void** ppvObject) {
  if (ppvObject == nullptr) return E_POINTER;
  if (riid == IID_IUnknown || riid == IID_ISpEventSink || riid == IID_ISpTTSEngineSite) {
    *ppvObject = static_cast<ISpTTSEngineSite*>(this);
    // The pointer handed out carries a reference of its own, which the caller gives back through
    // Release.
    AddRef();
    return S_OK;
  }
  *ppvObject = nullptr;
  return E_NOINTERFACE;
}

// The host owns the site for the whole call; the count only answers COM.
ULONG HostSite::AddRef() { return ++references_; }

ULONG HostSite::Release() { return --references_; }

HRESULT HostSite::AddEvents(const SPEVENT* pEventArray, ULONG ulCount) {
  if (ulCount == 0) return S_OK;
  if (pEventArray == nullptr) return E_POINTER;
  // Held while the sink runs, and the mutex is not recursive: a sink must not call AddEvents,
  // Write or SinkProblem on this site.
  std::lock_guard<std::mutex> lock(mutex_);
  for (ULONG i = 0; i < ulCount; ++i) {
    if (events_) events_(pEventArray[i]);
  }
  return S_OK;
}

HRESULT HostSite::GetEventInterest(ULONGLONG* pullEventInterest) {
  if (pullEventInterest == nullptr) return E_POINTER;
  *pullEventInterest = kAllTtsEvents;
  return S_OK;
}

// Rate and volume stay as constructed, so no change of them is ever signalled here.
DWORD HostSite::GetActions() { return abort_ ? SPVES_ABORT : SPVES_CONTINUE; }

HRESULT HostSite::Write(const void* pBuff, ULONG cb, ULONG* pcbWritten) {
  // Cleared first, so that every early return reports no bytes written.
  if (pcbWritten != nullptr) *pcbWritten = 0;
  if (cb == 0) return S_OK;
  if (pBuff == nullptr) return E_POINTER;
  std::lock_guard<std::mutex> lock(mutex_);
  std::string problem;
  // Without an audio sink the bytes are dropped but still counted and reported as written.
  if (audio_ && !audio_(pBuff, cb, problem)) {
    // A sink that fails stops the speech: nothing more could be heard.
    if (sinkProblem_.empty()) sinkProblem_ = problem;
    // Nothing clears the flag again, so the site stays aborted for the rest of its life.
    abort_ = true;
    return E_FAIL;
  }
  bytesWritten_ += cb;
  if (pcbWritten != nullptr) *pcbWritten = cb;
  return S_OK;
}

HRESULT HostSite::GetRate(LONG* pRateAdjust) {
  if (pRateAdjust == nullptr) return E_POINTER;
  *pRateAdjust = rate_;
  return S_OK;
}

HRESULT HostSite::GetVolume(USHORT* pusVolume) {
  if (pusVolume == nullptr) return E_POINTER;
  *pusVolume = volume_;
  return S_OK;
}

HRESULT HostSite::GetSkipInfo(SPVSKIPTYPE* peType, LONG* plNumItems) {
  if (peType == nullptr || plNumItems == nullptr) return E_POINTER;
  // The host never asks to skip.
  *peType = SPVST_SENTENCE;
  *plNumItems = 0;
  return S_OK;
}

// GetSkipInfo asks for zero items, so there is no count to take note of.
HRESULT HostSite::CompleteSkip(LONG) { return S_OK; }

}  // namespace sonvel
