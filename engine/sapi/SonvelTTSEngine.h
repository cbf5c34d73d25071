#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/framework/Catalogue.h"
#include "engine/chain/MainBase.h"
#include "engine/sapi/FragmentUnits.h"
#include "engine/sapi/OutputRing.h"
#include "platform/sapi/SapiInterfaces.h"
#include "platform/sync/Event.h"
#include "platform/sync/Mutex.h"
#include "platform/sync/Thread.h"
#include "platform/text/CodePage.h"

// The engine object SAPI creates for a voice: it turns SAPI's fragment list
// into units for its engine on the speak thread, and a worker thread
// delivers the engine's output from the ring to the site. Locks are always
// taken in the order speak lock, site lock, ring lock.

namespace snv {

class SonvelTTSEngine final : public ISpTTSEngine, public ISpObjectWithToken {
 public:
  // Creates and initialises an object (aggregated when outer is given) and
  // answers riid; without an object on any failure. The engine defaults to
  // a MainBase of its own.
  static HRESULT Create(IUnknown* outer, REFIID riid, void** object, std::unique_ptr<MainBase> engine = nullptr);

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;

  HRESULT STDMETHODCALLTYPE Speak(DWORD dwSpeakFlags, REFGUID rguidFormatId, const WAVEFORMATEX* pWaveFormatEx,
                                  const SPVTEXTFRAG* pTextFragList, ISpTTSEngineSite* pOutputSite) override;
  HRESULT STDMETHODCALLTYPE GetOutputFormat(const GUID* pTargetFmtId, const WAVEFORMATEX* pTargetWaveFormatEx,
                                            GUID* pOutputFormatId, WAVEFORMATEX** ppCoMemOutputWaveFormatEx) override;

  HRESULT STDMETHODCALLTYPE SetObjectToken(ISpObjectToken* pToken) override;
  HRESULT STDMETHODCALLTYPE GetObjectToken(ISpObjectToken** ppToken) override;

 private:
  // The object's own IUnknown, which an aggregating outer object holds.
  class InnerUnknown final : public IUnknown {
   public:
    explicit InnerUnknown(SonvelTTSEngine& owner) : owner_(owner) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

   private:
    SonvelTTSEngine& owner_;
  };

  // What the worker has delivered during the current Speak.
  struct EventState {
    uint64_t audioBytesWritten = 0;
    uint8_t lastPhoneme = 0;
    uint8_t lastViseme = 0;
    uint32_t phonemeTick = 0;
    uint32_t visemeTick = 0;
    bool phonemeSent = false;
    bool visemeSent = false;
  };

  // The site's settings for the speak loop, read under the site lock.
  class SpeakSite final : public FragmentUnits::SiteSettings {
   public:
    explicit SpeakSite(SonvelTTSEngine& owner) : owner_(owner) {}
    bool Volume(USHORT& volume) override;
    bool Rate(LONG& rate) override;

   private:
    SonvelTTSEngine& owner_;
  };

  SonvelTTSEngine(IUnknown* outer, std::unique_ptr<MainBase> engine);
  ~SonvelTTSEngine();

  HRESULT Initialize();
  void LoadCatalogue();
  void Teardown();

  // Output of the chain, on the speak thread.
  static int OutputCallback(const uint8_t* units, uint32_t length, void* user);
  int DeliverOutput(const uint8_t* units, uint32_t length);
  void DeliverRecords(const uint8_t* info, uint32_t length);
  void DeliverBookmark(const uint8_t* name, uint32_t size);
  void DeliverAudio(const uint8_t* data, uint32_t length);
  bool PutEntry(uint8_t type, const void* payload, uint32_t n);
  void FollowSiteSettings();

  // The worker thread and what it does with one entry.
  void WorkerLoop();
  void DeliverEntry(const OutputRing::Entry& entry);
  void SendEvent(ISpTTSEngineSite* site, SPEVENTENUM id, SPEVENTLPARAMTYPE type, WPARAM wParam, LPARAM lParam);
  void SendBookmarkEvent(ISpTTSEngineSite* site, const OutputRing::Entry& entry);
  void SendTimedEvent(ISpTTSEngineSite* site, SPEVENTENUM id, uint32_t value, uint8_t& last, uint32_t& tick,
                      bool& sent);

  // With the site lock held: the site, unless the engine is aborted, the
  // stop flag is set, there is none, or it asks to abort (which aborts the
  // engine).
  ISpTTSEngineSite* UsableSite();
  // The site asks to abort (GetActions bit 0): the engine is aborted.
  // Takes the site lock.
  bool SiteAsksAbort();
  // Whether output must stop: the engine aborted, the stop flag, no site,
  // or the site asking to abort.
  bool OutputStopped();
  void ClearEventState();
  void WaitUntilDelivered();

  HRESULT SpeakFragments(const SPVTEXTFRAG* fragments, ISpTTSEngineSite* site);
  void FinishSpeak();
  void AnnounceFormat(const WAVEFORMATEX& wave);

  HRESULT SelectTokenVoice();

  std::atomic<ULONG> refCount_{1};
  InnerUnknown inner_{*this};
  IUnknown* outer_ = nullptr;

  ISpObjectToken* token_ = nullptr;
  platform::Thread worker_;
  std::unique_ptr<platform::Event> doneEvent_;
  std::unique_ptr<platform::Mutex> speakLock_;
  std::unique_ptr<platform::Mutex> siteLock_;
  std::atomic<bool> stop_{false};
  std::atomic<ISpTTSEngineSite*> site_{nullptr};
  std::unique_ptr<OutputRing> ring_;
  std::unique_ptr<MainBase> engine_;
  std::string dataDirectory_;
  rec::Format format_;
  FragmentUnits::Prosody prosody_;
  EventState events_;
  std::atomic<bool> inputFinished_{false};
  std::vector<CatalogueEntry> catalogue_;
  platform::WideString cachedClassId_;
};

}  // namespace snv
