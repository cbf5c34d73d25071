#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "platform/sapi/SapiInterfaces.h"

// The host's side of a speak call, as SAPI's site is for an engine: audio
// goes to one sink, events to another; the rate and volume are the user's;
// an abort request (Ctrl-C, a timer, a failing sink) is answered through
// GetActions. The engine calls it from its speak thread and its worker.

namespace sonvel {

class HostSite final : public ISpTTSEngineSite {
 public:
  using AudioSink = std::function<bool(const void* data, size_t bytes, std::string& problem)>;
  using EventSink = std::function<void(const SPEVENT& event)>;

  HostSite(AudioSink audio, EventSink events, LONG rate, USHORT volume);
  HostSite(const HostSite&) = delete;
  HostSite& operator=(const HostSite&) = delete;

  void RequestAbort() { abort_ = true; }
  bool AbortRequested() const { return abort_; }
  uint64_t BytesWritten() const { return bytesWritten_; }
  // Why the audio sink failed, if it did.
  std::string SinkProblem() const;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  HRESULT STDMETHODCALLTYPE AddEvents(const SPEVENT* pEventArray, ULONG ulCount) override;
  HRESULT STDMETHODCALLTYPE GetEventInterest(ULONGLONG* pullEventInterest) override;
  DWORD STDMETHODCALLTYPE GetActions() override;
  HRESULT STDMETHODCALLTYPE Write(const void* pBuff, ULONG cb, ULONG* pcbWritten) override;
  HRESULT STDMETHODCALLTYPE GetRate(LONG* pRateAdjust) override;
  HRESULT STDMETHODCALLTYPE GetVolume(USHORT* pusVolume) override;
  HRESULT STDMETHODCALLTYPE GetSkipInfo(SPVSKIPTYPE* peType, LONG* plNumItems) override;
  HRESULT STDMETHODCALLTYPE CompleteSkip(LONG ulNumSkipped) override;

 private:
  AudioSink audio_;
  EventSink events_;
  LONG rate_;
  USHORT volume_;
  std::atomic<bool> abort_{false};
  std::atomic<ULONG> references_{1};
  std::atomic<uint64_t> bytesWritten_{0};
  mutable std::mutex mutex_;  // the sinks and the problem text
  std::string sinkProblem_;
};

}  // namespace sonvel
