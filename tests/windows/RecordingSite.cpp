/*
 * Plays the part of SAPI's output site for a Speak call and keeps what the engine does to it.
 * Write adds to a byte count, AddEvents stamps events with that count, and GetActions decides from
 * calls and events so far whether to answer abort. The lock guards the event list and the byte
 * count together, while the plain counters are atomic.
 */
#include "tests/windows/RecordingSite.h"

#include <cwchar>

std::vector<RecordingSite::Event> RecordingSite::Events() const {
  std::lock_guard<std::mutex> hold(lock_);
  // Returns a copy, so a check can walk it without holding the lock.
  return events_;
}

ULONGLONG RecordingSite::BytesWritten() const {
  std::lock_guard<std::mutex> hold(lock_);
  return bytes_;
}

HRESULT STDMETHODCALLTYPE RecordingSite::QueryInterface(REFIID riid, void** object) {
  if (object == nullptr) return E_POINTER;
  if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, __uuidof(ISpEventSink)) ||
      IsEqualIID(riid, IID_ISpTTSEngineSite)) {
    *object = static_cast<ISpTTSEngineSite*>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

// The site lives on the client's stack: the count is kept for the checks.
ULONG STDMETHODCALLTYPE RecordingSite::AddRef() { return ++references_; }
ULONG STDMETHODCALLTYPE RecordingSite::Release() { return --references_; }

HRESULT STDMETHODCALLTYPE RecordingSite::AddEvents(const SPEVENT* events, ULONG count) {
  if (events == nullptr && count > 0) return E_POINTER;
  std::lock_guard<std::mutex> hold(lock_);
  for (ULONG i = 0; i < count; ++i) {
    // Takes the byte count under the same lock as Write, so the stamp matches the audio counted so
    // far.
    Event copy{events[i], {}, bytes_};
    if (events[i].elParamType == SPET_LPARAM_IS_STRING && events[i].lParam != 0) {
      // Copies the string now, because the engine's pointer need not outlive this call.
      copy.text = reinterpret_cast<const wchar_t*>(events[i].lParam);
    }
    events_.push_back(copy);
  }
  return S_OK;
}

HRESULT STDMETHODCALLTYPE RecordingSite::GetEventInterest(ULONGLONG* interest) {
  if (interest == nullptr) return E_POINTER;
  *interest = ~0ULL;
  return S_OK;
}

DWORD STDMETHODCALLTYPE RecordingSite::GetActions() {
  // Uses the count before the increment, so AbortFromCall(0) aborts on the first call.
  int call = actionCalls_++;
  // Events() takes the lock itself, so this method must not hold it here.
  bool abort = (abortFromCall_ >= 0 && call >= abortFromCall_) || Events().size() >= abortAfterEvents_;
  if (abort) abortAnswered_ = true;
  return abort ? SPVES_ABORT : SPVES_CONTINUE;
}

HRESULT STDMETHODCALLTYPE RecordingSite::Write(const void* buffer, ULONG size, ULONG* written) {
  if (buffer == nullptr && size > 0) return E_POINTER;
  ++writes_;
  if (abortAnswered_) ++writesAfterAbort_;
  {
    std::lock_guard<std::mutex> hold(lock_);
    // Only the size is kept; the audio itself is dropped.
    bytes_ += size;
  }
  if (written != nullptr) *written = size;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE RecordingSite::GetRate(LONG* rate) {
  ++settingCalls_;
  if (rate == nullptr) return E_POINTER;
  *rate = rate_;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE RecordingSite::GetVolume(USHORT* volume) {
  ++settingCalls_;
  if (volume == nullptr) return E_POINTER;
  *volume = volume_;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE RecordingSite::GetSkipInfo(SPVSKIPTYPE*, LONG*) { return E_NOTIMPL; }
HRESULT STDMETHODCALLTYPE RecordingSite::CompleteSkip(LONG) { return E_NOTIMPL; }
