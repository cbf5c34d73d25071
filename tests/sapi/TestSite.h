/*
 * Plays the SAPI side of a Speak: it takes the engine's events and audio and answers its questions
 * about rate, volume and actions. Call names, events and audio are logged under one mutex, and
 * tests fetch copies of them, so they may look while another thread is still writing. The settings
 * are atomics that a test sets without the lock. The amount of audio received decides when
 * GetActions begins to ask for an abort.
 */
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/sapi/SapiInterfaces.h"
#include "platform/text/CodePage.h"

// A SAPI site that records every call made on it. Its settings can be
// changed while a Speak runs; GetActions can start answering SPVES_ABORT
// once a number of bytes has been written.

namespace snv::test {

// lParam keeps the raw value, which for a string event is a pointer that may be stale later;
// compare text instead.
struct SiteEvent {
  WORD id = 0;
  WORD lParamType = 0;
  ULONG streamNumber = 0;
  ULONGLONG audioOffset = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  platform::WideString text;  // the string of a string event, copied during AddEvents
};

class TestSite final : public ISpTTSEngineSite {
 public:
  // Ignored once the byte limit below has been reached.
  std::atomic<DWORD> actions{SPVES_CONTINUE};
  std::atomic<LONG> rate{0};
  std::atomic<USHORT> volume{100};
  // GetActions answers SPVES_ABORT once this many audio bytes were written.
  std::atomic<uint64_t> abortAfterBytes{UINT64_MAX};

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** object) override {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  // Fixed answers without counting: the test owns the site, and Release does not delete it.
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }

  HRESULT STDMETHODCALLTYPE AddEvents(const SPEVENT* events, ULONG count) override {
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.push_back("AddEvents");
    for (ULONG i = 0; i < count; ++i) {
      SiteEvent e{events[i].eEventId, events[i].elParamType, events[i].ulStreamNum, events[i].ullAudioStreamOffset,
                  events[i].wParam, events[i].lParam, {}};
      if (e.lParamType == SPET_LPARAM_IS_STRING && e.lParam != 0) e.text = reinterpret_cast<const WCHAR*>(e.lParam);
      events_.push_back(e);
    }
    return S_OK;
  }
  // All bits are set, so the engine is told that every event is wanted. This call is not added to
  // the log.
  HRESULT STDMETHODCALLTYPE GetEventInterest(ULONGLONG* interest) override {
    *interest = ~0ull;
    return S_OK;
  }
  DWORD STDMETHODCALLTYPE GetActions() override {
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.push_back("GetActions");
    // The default limit is out of reach, while 0 aborts from the first question on.
    if (audio_.size() >= abortAfterBytes) return SPVES_ABORT;
    return actions;
  }
  HRESULT STDMETHODCALLTYPE Write(const void* bytes, ULONG n, ULONG* written) override {
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.push_back("Write");
    // Tested before the bytes are appended, so the write that crosses the limit is not counted.
    // With a limit of 1000 and three writes of 600, the third alone counts, as 1200 bytes are
    // there by then.
    if (afterAbortSeen()) writesAfterAbort_++;
    audio_.append(static_cast<const char*>(bytes), n);
    writes_.push_back(n);
    if (written != nullptr) *written = n;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetRate(LONG* value) override {
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.push_back("GetRate");
    *value = rate;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetVolume(USHORT* value) override {
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.push_back("GetVolume");
    *value = volume;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetSkipInfo(SPVSKIPTYPE*, LONG*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE CompleteSkip(LONG) override { return E_NOTIMPL; }

  std::vector<std::string> Calls() {
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_;
  }
  std::vector<SiteEvent> Events() {
    std::lock_guard<std::mutex> lock(mutex_);
    return events_;
  }
  std::string Audio() {
    std::lock_guard<std::mutex> lock(mutex_);
    return audio_;
  }
  std::vector<ULONG> Writes() {
    std::lock_guard<std::mutex> lock(mutex_);
    return writes_;
  }
  int WritesAfterAbort() {
    std::lock_guard<std::mutex> lock(mutex_);
    return writesAfterAbort_;
  }

 private:
  // Reads audio_, so the caller must hold mutex_.
  bool afterAbortSeen() const { return audio_.size() >= abortAfterBytes; }

  std::mutex mutex_;
  std::vector<std::string> calls_;
  std::vector<SiteEvent> events_;
  std::string audio_;
  std::vector<ULONG> writes_;
  int writesAfterAbort_ = 0;
};

}  // namespace snv::test
