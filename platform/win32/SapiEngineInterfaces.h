#pragma once

// The engine side of SAPI 5 that the toolchain's Windows headers do not
// declare (Microsoft ships it in sapiddk.h): the text fragment list, the
// output site, the engine interface and their values. Declared from SAPI's
// public documentation with Windows' layouts, calling convention and
// interface identifiers; everything else comes from <sapi.h>.

#include <objbase.h>
#include <sapi.h>

typedef struct SPVTEXTFRAG {
  struct SPVTEXTFRAG* pNext;
  SPVSTATE State;
  LPCWSTR pTextStart;
  ULONG ulTextLen;
  ULONG ulTextSrcOffset;
} SPVTEXTFRAG;

// What GetActions asks of the engine.
typedef enum SPVESACTIONS {
  SPVES_CONTINUE = 0,
  SPVES_ABORT = 1 << 0,
  SPVES_SKIP = 1 << 1,
  SPVES_RATE = 1 << 2,
  SPVES_VOLUME = 1 << 3
} SPVESACTIONS;

typedef enum SPVSKIPTYPE { SPVST_SENTENCE = 1 << 0 } SPVSKIPTYPE;

inline constexpr HRESULT SPERR_ALREADY_INITIALIZED = static_cast<HRESULT>(0x80045002u);

// <sapi.h> declares SPDFID_WaveFormatEx and SPDFID_Text; no import library
// defines them, SapiGuids.cpp does.

// {9880499B-CCE9-11D2-B503-00C04F797396}
inline constexpr IID IID_ISpTTSEngineSite = {
    0x9880499B, 0xCCE9, 0x11D2, {0xB5, 0x03, 0x00, 0xC0, 0x4F, 0x79, 0x73, 0x96}};
// {A74D7C8E-4CC5-4F2F-A6EB-804DEE18500E}
inline constexpr IID IID_ISpTTSEngine = {0xA74D7C8E, 0x4CC5, 0x4F2F, {0xA6, 0xEB, 0x80, 0x4D, 0xEE, 0x18, 0x50, 0x0E}};

struct ISpTTSEngineSite : public ISpEventSink {
  virtual DWORD STDMETHODCALLTYPE GetActions() = 0;
  virtual HRESULT STDMETHODCALLTYPE Write(const void* pBuff, ULONG cb, ULONG* pcbWritten) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetRate(LONG* pRateAdjust) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetVolume(USHORT* pusVolume) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetSkipInfo(SPVSKIPTYPE* peType, LONG* plNumItems) = 0;
  virtual HRESULT STDMETHODCALLTYPE CompleteSkip(LONG ulNumSkipped) = 0;
};

struct ISpTTSEngine : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Speak(DWORD dwSpeakFlags, REFGUID rguidFormatId, const WAVEFORMATEX* pWaveFormatEx,
                                          const SPVTEXTFRAG* pTextFragList, ISpTTSEngineSite* pOutputSite) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetOutputFormat(const GUID* pTargetFmtId, const WAVEFORMATEX* pTargetWaveFormatEx,
                                                    GUID* pOutputFormatId,
                                                    WAVEFORMATEX** ppCoMemOutputWaveFormatEx) = 0;
};

#ifdef __CRT_UUID_DECL
__CRT_UUID_DECL(ISpTTSEngineSite, 0x9880499B, 0xCCE9, 0x11D2, 0xB5, 0x03, 0x00, 0xC0, 0x4F, 0x79, 0x73, 0x96)
__CRT_UUID_DECL(ISpTTSEngine, 0xA74D7C8E, 0x4CC5, 0x4F2F, 0xA6, 0xEB, 0x80, 0x4D, 0xEE, 0x18, 0x50, 0x0E)
#endif

static_assert(sizeof(void*) != 4 || sizeof(SPVTEXTFRAG) == 68, "SPVTEXTFRAG must have SAPI's 32-bit layout");
static_assert(sizeof(void*) != 8 || sizeof(SPVTEXTFRAG) == 96, "SPVTEXTFRAG must have SAPI's 64-bit layout");
