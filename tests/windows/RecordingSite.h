#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "platform/sapi/SapiInterfaces.h"

// The output site of a speak call, as SAPI would give it: it records every
// Write and every event with the number of audio bytes written before it,
// and answers GetActions, GetRate and GetVolume as the check sets them up.
class RecordingSite final : public ISpTTSEngineSite {
 public:
  struct Event {
    SPEVENT event;
    std::wstring text;          // a string parameter, copied
    ULONGLONG bytesBefore = 0;  // audio bytes written when the event came
  };

  RecordingSite() = default;
  RecordingSite(const RecordingSite&) = delete;
  RecordingSite& operator=(const RecordingSite&) = delete;

  // GetActions answers SPVES_ABORT from the given call on (0: always).
  void AbortFromCall(int call) { abortFromCall_ = call; }
  // GetActions answers SPVES_ABORT once this many events have come.
  void AbortAfterEvents(size_t events) { abortAfterEvents_ = events; }
  void SetRate(LONG rate) { rate_ = rate; }
  void SetVolume(USHORT volume) { volume_ = volume; }

  std::vector<Event> Events() const;
  ULONGLONG BytesWritten() const;
  int Writes() const { return writes_; }
  int WritesAfterAbort() const { return writesAfterAbort_; }
  int ActionCalls() const { return actionCalls_; }
  int SettingCalls() const { return settingCalls_; }
  bool AbortAnswered() const { return abortAnswered_; }
  ULONG References() const { return references_; }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;

  HRESULT STDMETHODCALLTYPE AddEvents(const SPEVENT* events, ULONG count) override;
  HRESULT STDMETHODCALLTYPE GetEventInterest(ULONGLONG* interest) override;

  DWORD STDMETHODCALLTYPE GetActions() override;
  HRESULT STDMETHODCALLTYPE Write(const void* buffer, ULONG size, ULONG* written) override;
  HRESULT STDMETHODCALLTYPE GetRate(LONG* rate) override;
  HRESULT STDMETHODCALLTYPE GetVolume(USHORT* volume) override;
  HRESULT STDMETHODCALLTYPE GetSkipInfo(SPVSKIPTYPE* type, LONG* items) override;
  HRESULT STDMETHODCALLTYPE CompleteSkip(LONG skipped) override;

 private:
  mutable std::mutex lock_;
  std::vector<Event> events_;
  ULONGLONG bytes_ = 0;
  std::atomic<ULONG> references_{1};
  std::atomic<int> writes_{0};
  std::atomic<int> writesAfterAbort_{0};
  std::atomic<int> actionCalls_{0};
  std::atomic<int> settingCalls_{0};
  std::atomic<bool> abortAnswered_{false};
  int abortFromCall_ = -1;
  size_t abortAfterEvents_ = ~size_t{0};
  LONG rate_ = 0;
  USHORT volume_ = 100;
};
