/*
 * Speaks SAPI text fragments through an engine chain and returns audio and events to the caller's
 * site on a second thread. Speak turns the fragments into a settings stream and a text stream and
 * runs them through the engine, whose output callback puts records and audio into the ring in
 * order. The worker sends the ring's entries to the site while Speak waits on the done event. The
 * site lock covers calls on the site and the event state; the speak lock admits one Speak at a
 * time. Teardown joins the worker before freeing what it uses.
 */
#include "engine/sapi/SonvelTTSEngine.h"

#include <cstring>
#include <new>

#include "engine/framework/Records.h"
#include "engine/framework/Trace.h"
#include "engine/framework/Unit.h"
#include "engine/sapi/EngineDataDirectory.h"
#include "engine/sapi/LockGuard.h"
#include "engine/sapi/ServerModule.h"
#include "engine/sapi/TokenVoice.h"
#include "platform/audio/WaveFormat.h"
#include "platform/com/TaskMemory.h"
#include "platform/sapi/StreamFormat.h"
#include "platform/sync/Clock.h"

namespace snv {

namespace {

// Speak waits for the worker in slices of this length, checking for an abort
// between them.
constexpr uint32_t DeliveryWaitMs = 200;
// After the chain has run, the worker gets this long before Speak waits.
constexpr uint32_t SettleMs = 100;

// A UTF-16 name ends in a zero character; an 8-bit one in a single zero byte.
bool IsWideName(const uint8_t* name, uint32_t size) {
  // The size must be even and the last two bytes zero: "ab" with one zero byte has size 3 and is
  // 8-bit, while one UTF-16 letter with its terminator has size 4 and passes.
  return size >= 2 && size % 2 == 0 && name[size - 1] == 0 && name[size - 2] == 0;
}

int32_t LoadS32(const uint8_t* bytes) {
  int32_t value = 0;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

uint32_t LoadU32(const uint8_t* bytes) {
  uint32_t value = 0;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

}  // namespace

// ---- creation and lifetime ----

HRESULT SonvelTTSEngine::Create(IUnknown* outer, REFIID riid, void** object, std::unique_ptr<MainBase> engine) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  // COM lets an aggregating object ask only for IUnknown at creation, since it must hold the inner
  // object, whose count is separate from its own.
  if (outer != nullptr && !IsEqualIID(riid, IID_IUnknown)) return CLASS_E_NOAGGREGATION;
  SonvelTTSEngine* created = nullptr;
  try {
    if (engine == nullptr) engine = std::make_unique<MainBase>();
    created = new SonvelTTSEngine(outer, std::move(engine));
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  // Nothing may leave through the COM boundary as an exception.
  HRESULT result = E_OUTOFMEMORY;
  try {
    result = created->Initialize();
  } catch (const std::bad_alloc&) {
    result = E_OUTOFMEMORY;
  }
  // The count starts at 1. A successful query raises it to 2 and the Release below brings it back
  // to 1, owned by the caller; after a failure the same Release takes it to 0 and deletes the
  // object.
  if (SUCCEEDED(result)) result = created->inner_.QueryInterface(riid, object);
  created->inner_.Release();
  return result;
}

SonvelTTSEngine::SonvelTTSEngine(IUnknown* outer, std::unique_ptr<MainBase> engine)
    : outer_(outer != nullptr ? outer : &inner_), engine_(std::move(engine)) {
  ServerModule::ObjectCreated();
}

// The module's object count drops last, after the worker has been joined, so the library is not
// reported as unloadable while this object's thread still runs its code.
SonvelTTSEngine::~SonvelTTSEngine() {
  Teardown();
  ServerModule::ObjectDestroyed();
}

HRESULT SonvelTTSEngine::Initialize() {
  stop_ = false;
  site_ = nullptr;
  inputFinished_ = false;
  ring_ = std::make_unique<OutputRing>();
  // Without its block the ring could deliver nothing: refuse the object
  // rather than hand out a voice that stays silent.
  if (!ring_->HasBlock()) return E_OUTOFMEMORY;

  // The locks, the event and the ring must exist before the worker starts, because WorkerLoop uses
  // them without null checks.
  speakLock_ = std::make_unique<platform::Mutex>();
  siteLock_ = std::make_unique<platform::Mutex>();
  doneEvent_ = std::make_unique<platform::Event>(platform::Event::Kind::ManualReset);

  if (!worker_.Start([this] { WorkerLoop(); })) return E_FAIL;
  worker_.RaisePriority();

  engine_->SetOutputCallback(&SonvelTTSEngine::OutputCallback, this);

  dataDirectory_ = EngineDataDirectory::Find(ServerModule::LibraryPath());
  LoadCatalogue();

  engine_->SetAudioFormat(0, 0, 0, 0);

  format_ = rec::Format{};
  prosody_ = FragmentUnits::Prosody{};
  events_ = EventState{};
  return S_OK;
}

void SonvelTTSEngine::LoadCatalogue() {
  catalogue_.clear();
  if (dataDirectory_.empty()) return;
  engine_->LoadFonts(dataDirectory_);
  catalogue_ = engine_->Catalogue();
}

// Also runs after an Initialize that failed partway, hence the null checks. Aborting and setting
// the stop flag first makes a running Speak leave its loops, so the wait for the speak lock can
// end.
void SonvelTTSEngine::Teardown() {
  if (siteLock_ != nullptr) {
    LockGuard site(*siteLock_);
    engine_->Abort();
    site_ = nullptr;
    stop_ = true;
    inputFinished_ = true;
  }
  stop_ = true;
  // A running Speak finishes first.
  if (speakLock_ != nullptr) speakLock_->Lock();
  // The worker may be asleep in WaitData without a time limit, so the stop flag alone would not
  // end it; the data signal wakes it before Join.
  if (ring_ != nullptr) {
    ring_->SignalData();
    ring_->SignalSpace();
  }
  worker_.Join();
  if (speakLock_ != nullptr) speakLock_->Unlock();

  doneEvent_.reset();
  speakLock_.reset();
  siteLock_.reset();
  ring_.reset();
  catalogue_.clear();
  engine_.reset();
  if (token_ != nullptr) token_->Release();
  token_ = nullptr;
}

// ---- IUnknown ----

HRESULT SonvelTTSEngine::InnerUnknown::QueryInterface(REFIID riid, void** object) {
  if (object == nullptr) return E_POINTER;
  if (IsEqualIID(riid, IID_IUnknown)) {
    *object = static_cast<IUnknown*>(this);
  } else if (IsEqualIID(riid, IID_ISpTTSEngine)) {
    *object = static_cast<ISpTTSEngine*>(&owner_);
  } else if (IsEqualIID(riid, IID_ISpObjectWithToken)) {
    *object = static_cast<ISpObjectWithToken*>(&owner_);
  } else {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  // The reference is counted through the interface handed out: IUnknown counts on this object
  // itself, the other two go through outer_, so an aggregated object's interfaces keep the outer
  // object alive.
  static_cast<IUnknown*>(*object)->AddRef();
  return S_OK;
}

ULONG SonvelTTSEngine::InnerUnknown::AddRef() { return ++owner_.refCount_; }

ULONG SonvelTTSEngine::InnerUnknown::Release() {
  ULONG count = --owner_.refCount_;
  if (count == 0) delete &owner_;
  return count;
}

// The public interfaces pass these calls to outer_, which is the outer object when aggregated and
// inner_ otherwise, so a client sees one identity from either of them.
HRESULT SonvelTTSEngine::QueryInterface(REFIID riid, void** object) { return outer_->QueryInterface(riid, object); }
ULONG SonvelTTSEngine::AddRef() { return outer_->AddRef(); }
ULONG SonvelTTSEngine::Release() { return outer_->Release(); }

// ---- the site ----

ISpTTSEngineSite* SonvelTTSEngine::UsableSite() {
  if (engine_->IsAborted() || stop_) return nullptr;
  ISpTTSEngineSite* site = site_;
  if (site == nullptr) return nullptr;
  if ((site->GetActions() & SPVES_ABORT) != 0) {
    engine_->Abort();
    return nullptr;
  }
  return site;
}

bool SonvelTTSEngine::SiteAsksAbort() {
  LockGuard guard(*siteLock_);
  ISpTTSEngineSite* site = site_;
  if (site == nullptr || (site->GetActions() & SPVES_ABORT) == 0) return false;
  engine_->Abort();
  return true;
}

bool SonvelTTSEngine::OutputStopped() {
  LockGuard guard(*siteLock_);
  return UsableSite() == nullptr;
}

bool SonvelTTSEngine::SpeakSite::Volume(USHORT& volume) {
  LockGuard guard(*owner_.siteLock_);
  ISpTTSEngineSite* site = owner_.UsableSite();
  return site != nullptr && SUCCEEDED(site->GetVolume(&volume));
}

bool SonvelTTSEngine::SpeakSite::Rate(LONG& rate) {
  LockGuard guard(*owner_.siteLock_);
  if (owner_.engine_->IsAborted() || owner_.stop_) return false;
  // A missing site aborts the engine here, whereas Volume only reports false. A site that fails to
  // give a rate counts as rate 0 and the call still succeeds.
  if (owner_.site_ == nullptr) {
    owner_.engine_->Abort();
    return false;
  }
  ISpTTSEngineSite* site = owner_.UsableSite();
  if (site == nullptr) return false;
  rate = 0;
  if (FAILED(site->GetRate(&rate))) rate = 0;
  return true;
}

void SonvelTTSEngine::ClearEventState() {
  LockGuard guard(*siteLock_);
  events_ = EventState{};
}

// ---- Speak ----

HRESULT SonvelTTSEngine::Speak(DWORD dwSpeakFlags, REFGUID, const WAVEFORMATEX*, const SPVTEXTFRAG* pTextFragList,
                               ISpTTSEngineSite* pOutputSite) {
  if (pOutputSite == nullptr || pTextFragList == nullptr) return E_INVALIDARG;
  // Held to the end of the call, so that calls on one object run one after another and Teardown
  // can wait for a running one by taking the same lock.
  LockGuard speak(*speakLock_);
  ClearEventState();
  HRESULT result = S_OK;
  if ((dwSpeakFlags & SPF_PURGEBEFORESPEAK) != 0) {
    inputFinished_ = true;
    ring_->SignalData();
  } else {
    result = SpeakFragments(pTextFragList, pOutputSite);
  }
  // Traced from the speak thread only: the trace is not shared safely.
  if (TraceOn()) {
    uint64_t written = 0;
    {
      LockGuard guard(*siteLock_);
      written = events_.audioBytesWritten;
    }
    Trace(TraceSpeak, TraceLevelUnits, "", "Speak (Flags %08X, Result %08X, Audio %llu bytes)\n",
          static_cast<unsigned>(dwSpeakFlags), static_cast<unsigned>(result), static_cast<unsigned long long>(written));
  }
  FinishSpeak();
  return result;
}

HRESULT SonvelTTSEngine::SpeakFragments(const SPVTEXTFRAG* fragments, ISpTTSEngineSite* site) {
  {
    // The site is set and the engine reset as one step under the site lock, lifting the abort that
    // the previous FinishSpeak left in place.
    LockGuard guard(*siteLock_);
    inputFinished_ = false;
    site_ = site;
    engine_->Reset();
  }
  SpeakSite speakSite(*this);
  FragmentUnits units(*engine_, prosody_, speakSite);
  bool flushed = false;
  for (const SPVTEXTFRAG* fragment = fragments; fragment != nullptr && !engine_->IsAborted();
       fragment = fragment->pNext) {
    if (stop_ || SiteAsksAbort()) {
      engine_->Abort();
      break;
    }
    if (site_ == nullptr) break;
    flushed = units.Add(*fragment);
  }
  if (!flushed) units.FlushText();

  HRESULT result = S_OK;
  {
    LockGuard guard(*siteLock_);
    // The event is manual-reset and may still be set from an earlier Speak. inputFinished_ is
    // already false, so outside teardown the worker cannot set it again before WaitUntilDelivered
    // raises that flag.
    doneEvent_->Reset();
  }
  bool speak = !engine_->IsAborted() && !stop_ && !SiteAsksAbort() && !units.TextStream().Empty();
  if (speak) {
    units.FinishSettings();
    // Settings go first, so that they precede the text they apply to. A Process that returns 0
    // turns the result into S_FALSE but does not skip the second stream.
    for (const Stream* stream : {&units.SettingsStream(), &units.TextStream()}) {
      engine_->Reset();
      if (engine_->Process(stream->Data(), stream->Length()) == 0) result = S_FALSE;
      engine_->EndOfInput();
    }
    platform::SleepMs(SettleMs);
  } else {
    // Nothing was sent, so there is nothing to wait for: the set event lets WaitUntilDelivered
    // return at its first wait.
    doneEvent_->Set();
  }
  WaitUntilDelivered();
  return result;
}

void SonvelTTSEngine::WaitUntilDelivered() {
  // The flag goes up before the signal: a worker woken first would see unfinished input, go back
  // to its unlimited wait and leave the done event unset.
  inputFinished_ = true;
  ring_->SignalData();
  while (doneEvent_ != nullptr) {
    if (engine_->IsAborted()) return;
    if (stop_ || SiteAsksAbort()) {
      engine_->Abort();
      return;
    }
    if (site_ == nullptr) return;
    if (doneEvent_->Wait(DeliveryWaitMs)) return;
  }
}

void SonvelTTSEngine::FinishSpeak() {
  // DeliverEntry holds the same lock for a whole delivery, so no call on the site is in progress
  // here and none can follow once the pointer is cleared. The site is borrowed for one Speak,
  // without a reference.
  LockGuard guard(*siteLock_);
  site_ = nullptr;
  // Aborted until the next Speak resets it: late output is dropped.
  engine_->Abort();
  ring_->Clear();
}

// ---- output format ----

HRESULT SonvelTTSEngine::GetOutputFormat(const GUID*, const WAVEFORMATEX*, GUID* pOutputFormatId,
                                         WAVEFORMATEX** ppCoMemOutputWaveFormatEx) {
  if (pOutputFormatId == nullptr || ppCoMemOutputWaveFormatEx == nullptr) return E_INVALIDARG;
  // The requested format is ignored: the answer is 44.1 kHz 16-bit, stereo when supported and mono
  // otherwise. The caller owns the returned block and frees it as COM task memory.
  SPSTREAMFORMAT format = platform::IsFormatSupported(44100, 16, 2) ? SPSF_44kHz16BitStereo : SPSF_44kHz16BitMono;
  auto* wave = static_cast<WAVEFORMATEX*>(platform::TaskMemAlloc(sizeof(WAVEFORMATEX)));
  if (wave == nullptr) return E_OUTOFMEMORY;
  platform::StreamFormatToWaveFormat(format, *wave);
  *pOutputFormatId = SPDFID_WaveFormatEx;
  *ppCoMemOutputWaveFormatEx = wave;
  AnnounceFormat(*wave);
  return S_OK;
}

void SonvelTTSEngine::AnnounceFormat(const WAVEFORMATEX& wave) {
  rec::Format announced{wave.nSamplesPerSec, static_cast<uint8_t>(wave.wBitsPerSample),
                        static_cast<uint8_t>(wave.nChannels)};
  if (announced == format_) return;
  format_ = announced;
  // One unit with the AudioFormat record, forced to this format. No Reset:
  // while aborted from an earlier Speak the engine drops the unit.
  engine_->SetAudioFormat(announced.sampleRate, announced.bitsPerSample, announced.channels, 1);
  engine_->EndOfInput();
}

// ---- output callback: chain output into the ring ----

int SonvelTTSEngine::OutputCallback(const uint8_t* units, uint32_t length, void* user) {
  return static_cast<SonvelTTSEngine*>(user)->DeliverOutput(units, length);
}

// Within a unit the records enter the ring before the audio, so an event carries the byte count at
// which its unit's audio starts: with 4000 bytes already delivered, a word in the next unit gets
// offset 4000.
int SonvelTTSEngine::DeliverOutput(const uint8_t* units, uint32_t length) {
  if (OutputStopped()) return 1;
  UnitReader reader;
  for (bool more = reader.Open(units, length); more && !stop_; more = reader.NextUnit()) {
    DeliverRecords(reader.Info(), reader.InfoLength());
    FollowSiteSettings();
    if (reader.DataLength() > 0) DeliverAudio(reader.Data(), reader.DataLength());
  }
  return 1;
}

void SonvelTTSEngine::DeliverRecords(const uint8_t* info, uint32_t length) {
  RecordIterator records(info, length);
  Record record;
  for (bool more = records.First(record); more; more = records.Next(record)) {
    if (OutputStopped()) return;
    switch (record.kind) {
      case rec::MsgBookMark: {
        rec::BookMark mark;
        if (rec::ReadBookMark(record, mark)) DeliverBookmark(mark.name, mark.size);
        break;
      }
      case rec::MsgWord:
      case rec::MsgSentence: {
        rec::OffsetLength span;
        // A record that cannot be read is skipped. The payload is offset then length, 8 bytes in
        // all, the order in which DeliverEntry takes it apart again.
        if (!rec::ReadOffsetLength(record, span)) break;
        int32_t payload[2] = {span.offset, span.length};
        PutEntry(record.kind == rec::MsgWord ? RingWord : RingSentence, payload, sizeof payload);
        break;
      }
      case rec::MsgPhon: {
        uint8_t phoneme = 0;
        if (!rec::ReadU8(record, phoneme)) break;
        uint32_t payload = phoneme;
        PutEntry(RingPhoneme, &payload, sizeof payload);
        break;
      }
      case rec::MsgViseme: {
        rec::Viseme viseme;
        if (!rec::ReadViseme(record, viseme)) break;
        uint32_t payload = viseme.viseme;
        PutEntry(RingViseme, &payload, sizeof payload);
        break;
      }
      default:
        break;
    }
  }
}

// SAPI takes bookmark names as UTF-16; names from the text's mark tag are
// 8-bit text and are converted here.
void SonvelTTSEngine::DeliverBookmark(const uint8_t* name, uint32_t size) {
  if (name == nullptr || size == 0) return;
  if (IsWideName(name, size)) {
    PutEntry(RingBookmark, name, size);
    return;
  }
  // The name ends at the first zero byte, or at size when there is none. For "ab" with its zero
  // byte, length is 2 and the entry holds three UTF-16 units, 6 bytes, with the terminator added
  // below.
  const void* end = std::memchr(name, 0, size);
  uint32_t length = end != nullptr ? static_cast<uint32_t>(static_cast<const uint8_t*>(end) - name) : size;
  platform::WideString wide = platform::WideFromAnsi(reinterpret_cast<const char*>(name), length);
  wide.push_back(0);
  PutEntry(RingBookmark, wide.data(), static_cast<uint32_t>(wide.size() * sizeof(WCHAR)));
}

void SonvelTTSEngine::FollowSiteSettings() {
  LockGuard guard(*siteLock_);
  ISpTTSEngineSite* site = site_;
  if (engine_->IsAborted() || site == nullptr) return;
  USHORT volume = 0;
  if (SUCCEEDED(site->GetVolume(&volume))) engine_->SetVolume(static_cast<int16_t>(volume));
  LONG rate = 0;
  // Maps SAPI's rate linearly onto the engine's speed: rate 0 gives 140, 5 gives 210 and -5 gives
  // 70. The site is asked again for each unit, so changes made while speaking reach the engine
  // during the Speak.
  if (SUCCEEDED(site->GetRate(&rate))) engine_->SetSpeed(static_cast<int16_t>(rate * 14 + 140));
}

// A DATA part larger than half the ring goes in pieces, so that each piece
// finds room however the ring's pointers stand.
void SonvelTTSEngine::DeliverAudio(const uint8_t* data, uint32_t length) {
  // Rounding down to a multiple of 4 keeps 16-bit samples whole, mono or stereo: a largest payload
  // of 1002 gives 501, then pieces of 500 bytes.
  const uint32_t piece = (ring_->MaxPayload() / 2) & ~3u;
  for (uint32_t offset = 0; offset < length;) {
    uint32_t n = length - offset < piece ? length - offset : piece;
    if (!PutEntry(RingAudio, data + offset, n)) return;
    offset += n;
  }
}

bool SonvelTTSEngine::PutEntry(uint8_t type, const void* payload, uint32_t n) {
  return ring_->Put(type, payload, n, [this] { return !OutputStopped(); });
}

// ---- the worker: ring into the site ----

void SonvelTTSEngine::WorkerLoop() {
  while (!stop_) {
    OutputRing::Entry entry;
    if (ring_->Peek(entry)) {
      DeliverEntry(entry);
      continue;
    }
    {
      LockGuard guard(*siteLock_);
      // This thread does the delivering, so a drained ring means that no entry is still on its way
      // to the site. The lock keeps the test and the Set from straddling the Reset in
      // SpeakFragments.
      if (inputFinished_ && ring_->Drained()) doneEvent_->Set();
    }
    ring_->WaitData(platform::kInfinite);
  }
}

void SonvelTTSEngine::DeliverEntry(const OutputRing::Entry& entry) {
  LockGuard guard(*siteLock_);
  // A Speak that ended in the meantime has discarded the entry.
  if (!ring_->IsCurrent(entry)) return;
  // A null site does not end the method early: the entry must still be consumed, or the worker
  // would peek at the same one again and again.
  ISpTTSEngineSite* site = UsableSite();
  switch (entry.type) {
    case RingBookmark:
      if (site != nullptr) SendBookmarkEvent(site, entry);
      break;
    case RingWord:
    case RingSentence:
      if (site != nullptr && entry.length >= 8) {
        // wParam takes the length, stored second, and lParam the offset, stored first: a word of
        // length 5 at offset 12 gives 5 and 12.
        SendEvent(site, entry.type == RingWord ? SPEI_WORD_BOUNDARY : SPEI_SENTENCE_BOUNDARY,
                  SPET_LPARAM_IS_UNDEFINED, static_cast<WPARAM>(LoadS32(entry.payload + 4)),
                  static_cast<LPARAM>(LoadS32(entry.payload)));
      }
      break;
    case RingPhoneme:
      if (site != nullptr && entry.length >= 4) {
        SendTimedEvent(site, SPEI_PHONEME, LoadU32(entry.payload), events_.lastPhoneme, events_.phonemeTick,
                       events_.phonemeSent);
      }
      break;
    case RingViseme:
      if (site != nullptr && entry.length >= 4) {
        SendTimedEvent(site, SPEI_VISEME, LoadU32(entry.payload), events_.lastViseme, events_.visemeTick,
                       events_.visemeSent);
      }
      break;
    case RingAudio:
      if (site != nullptr) {
        ULONG written = 0;
        site->Write(entry.payload, entry.length, &written);
      }
      events_.audioBytesWritten += entry.length;
      break;
    default:
      break;
  }
  ring_->Consume(entry);
}

void SonvelTTSEngine::SendEvent(ISpTTSEngineSite* site, SPEVENTENUM id, SPEVENTLPARAMTYPE type, WPARAM wParam,
                                LPARAM lParam) {
  SPEVENT event{};
  event.eEventId = id;
  event.elParamType = type;
  event.ulStreamNum = 0;
  event.ullAudioStreamOffset = events_.audioBytesWritten;
  event.wParam = wParam;
  event.lParam = lParam;
  site->AddEvents(&event, 1);
}

void SonvelTTSEngine::SendBookmarkEvent(ISpTTSEngineSite* site, const OutputRing::Entry& entry) {
  // Copied out of the ring: the site reads the name as aligned characters.
  platform::WideString name(entry.length / sizeof(WCHAR), 0);
  std::memcpy(name.data(), entry.payload, name.size() * sizeof(WCHAR));
  size_t end = name.find(static_cast<WCHAR>(0));
  if (end != platform::WideString::npos) name.resize(end);
  // The string is local, so its pointer is good only for the duration of this call.
  SendEvent(site, SPEI_TTS_BOOKMARK, SPET_LPARAM_IS_STRING, static_cast<WPARAM>(name.size()),
            reinterpret_cast<LPARAM>(name.c_str()));
}

// Phoneme and viseme events carry, in wParam's high word, the milliseconds
// since the previous one of this Speak (10 for the first) and, in lParam,
// the previous value.
void SonvelTTSEngine::SendTimedEvent(ISpTTSEngineSite* site, SPEVENTENUM id, uint32_t value, uint8_t& last,
                                     uint32_t& tick, bool& sent) {
  uint32_t now = platform::TickCount();
  // Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 is 32
  // ms.
  uint32_t duration = sent ? now - tick : 10;
  // The cap keeps a long gap from losing its top bits in the 32-bit shift: 70000 ms is sent as
  // 65535.
  if (duration > 0xFFFF) duration = 0xFFFF;
  // A first value of 7 gives 0x000A0007 with lParam 0; a value of 12 coming 60 ms later gives
  // 0x003C000C with lParam 7.
  SendEvent(site, id, SPET_LPARAM_IS_UNDEFINED, static_cast<WPARAM>(duration << 16 | (value & 0xFFFF)),
            static_cast<LPARAM>(last));
  last = static_cast<uint8_t>(value);
  tick = now;
  sent = true;
}

// ---- the voice token ----

HRESULT SonvelTTSEngine::SetObjectToken(ISpObjectToken* pToken) {
  if (pToken == nullptr) return E_INVALIDARG;
  if (token_ != nullptr) return SPERR_ALREADY_INITIALIZED;
  pToken->AddRef();
  token_ = pToken;
  return S_OK;
}

HRESULT SonvelTTSEngine::GetObjectToken(ISpObjectToken** ppToken) {
  if (ppToken == nullptr) return E_POINTER;
  *ppToken = token_;
  if (token_ == nullptr) return S_OK;
  // This reference belongs to the caller, apart from the object's own. Reading the token back is
  // also what selects its voice.
  token_->AddRef();
  return SelectTokenVoice();
}

HRESULT SonvelTTSEngine::SelectTokenVoice() {
  platform::WideString classId;
  HRESULT result = TokenVoice::ReadString(token_, "CLSID", classId);
  if (FAILED(result)) return result;
  if (classId == cachedClassId_) return S_OK;

  TokenVoice::Attributes attributes;
  result = TokenVoice::ReadAttributes(token_, attributes);
  if (FAILED(result)) return result;
  // Cached once the attributes could be read, so that a token that lacked
  // them is tried again on the next call.
  cachedClassId_ = classId;
  if (!attributes.hasName) return attributes.readResult;
  const CatalogueEntry* voice = TokenVoice::FindVoice(catalogue_, attributes.name);
  // A selected voice gives S_OK even if one of the other attributes was missing; otherwise the
  // caller gets the result of the last attribute read.
  if (voice != nullptr && engine_->SelectVoice(*voice) != 0) return S_OK;
  return attributes.readResult;
}

}  // namespace snv
