/*
 * Declares, as pure virtual classes, the COM contracts between a speech engine and its host. A
 * token holds a voice's settings and reaches the engine through ISpObjectWithToken; Speak then
 * receives a list of text fragments and an output site, which the engine polls for pending actions
 * and feeds with audio and events. Both sides meet through the vtable alone, so the order of
 * methods and base interfaces is the binary contract: inserting or moving one sends calls to the
 * wrong entry. On Windows the block is skipped and SapiTypes.h brings in the system's headers.
 */
#pragma once

#include "platform/com/Unknown.h"
#include "platform/sapi/SapiTypes.h"

// The SAPI 5 interfaces a text-to-speech engine implements and calls, in
// SAPI's method order. On Windows they come from sapi.h and sapiddk.h.

#ifndef _WIN32

struct ISpObjectTokenCategory;
struct ISpTTSEngineSite;

// Works like a registry key: values are read and written by name, and OpenKey and CreateKey lead
// to nested keys with the same interface. A key handed back through ppSubKey carries a reference
// that the caller must Release.
struct ISpDataKey : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE SetData(LPCWSTR pszValueName, ULONG cbData, const BYTE* pData) = 0;
  // *pcbData goes in as the size of the buffer and comes back as the size of the data.
  virtual HRESULT STDMETHODCALLTYPE GetData(LPCWSTR pszValueName, ULONG* pcbData, BYTE* pData) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetStringValue(LPCWSTR pszValueName, LPCWSTR pszValue) = 0;
  // *ppszValue is task-allocated; a null or empty name means the default value.
  virtual HRESULT STDMETHODCALLTYPE GetStringValue(LPCWSTR pszValueName, LPWSTR* ppszValue) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetDWORD(LPCWSTR pszValueName, DWORD dwValue) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetDWORD(LPCWSTR pszValueName, DWORD* pdwValue) = 0;
  virtual HRESULT STDMETHODCALLTYPE OpenKey(LPCWSTR pszSubKeyName, ISpDataKey** ppSubKey) = 0;
  virtual HRESULT STDMETHODCALLTYPE CreateKey(LPCWSTR pszSubKey, ISpDataKey** ppSubKey) = 0;
  virtual HRESULT STDMETHODCALLTYPE DeleteKey(LPCWSTR pszSubKey) = 0;
  virtual HRESULT STDMETHODCALLTYPE DeleteValue(LPCWSTR pszValueName) = 0;
  // Index starts at 0 and counts up until the call fails; the returned name is task-allocated.
  virtual HRESULT STDMETHODCALLTYPE EnumKeys(ULONG Index, LPWSTR* ppszSubKeyName) = 0;
  virtual HRESULT STDMETHODCALLTYPE EnumValues(ULONG Index, LPWSTR* ppszValueName) = 0;

 protected:
  // Protected and not virtual: outside code cannot delete through an interface pointer, so
  // lifetime stays with Release, and no destructor entry gets into the vtable. The interfaces
  // below do the same.
  ~ISpDataKey() = default;
};

// A token is itself a data key, so its own methods come after the 3 of IUnknown and the 12 of
// ISpDataKey: SetId is entry 15, counting from 0.
struct ISpObjectToken : public ISpDataKey {
  virtual HRESULT STDMETHODCALLTYPE SetId(LPCWSTR pszCategoryId, LPCWSTR pszTokenId, BOOL fCreateIfNotExist) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetId(LPWSTR* ppszCoMemTokenId) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetCategory(ISpObjectTokenCategory** ppTokenCategory) = 0;
  virtual HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* pUnkOuter, DWORD dwClsContext, REFIID riid,
                                                   void** ppvObject) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetStorageFileName(REFCLSID clsidCaller, LPCWSTR pszValueName,
                                                       LPCWSTR pszFileNameSpecifier, ULONG nFolder,
                                                       LPWSTR* ppszFilePath) = 0;
  virtual HRESULT STDMETHODCALLTYPE RemoveStorageFileName(REFCLSID clsidCaller, LPCWSTR pszKeyName,
                                                          BOOL fDeleteFile) = 0;
  virtual HRESULT STDMETHODCALLTYPE Remove(const CLSID* pclsidCaller) = 0;
  virtual HRESULT STDMETHODCALLTYPE IsUISupported(LPCWSTR pszTypeOfUI, void* pvExtraData, ULONG cbExtraData,
                                                  IUnknown* punkObject, BOOL* pfSupported) = 0;
  virtual HRESULT STDMETHODCALLTYPE DisplayUI(HWND hwndParent, LPCWSTR pszTitle, LPCWSTR pszTypeOfUI,
                                              void* pvExtraData, ULONG cbExtraData, IUnknown* punkObject) = 0;
  virtual HRESULT STDMETHODCALLTYPE MatchesAttributes(LPCWSTR pszAttributes, BOOL* pfMatches) = 0;

 protected:
  ~ISpObjectToken() = default;
};

struct ISpObjectWithToken : public IUnknown {
  // By COM's rules an object that keeps pToken after the call must AddRef it.
  virtual HRESULT STDMETHODCALLTYPE SetObjectToken(ISpObjectToken* pToken) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetObjectToken(ISpObjectToken** ppToken) = 0;

 protected:
  ~ISpObjectWithToken() = default;
};

struct ISpEventSink : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE AddEvents(const SPEVENT* pEventArray, ULONG ulCount) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetEventInterest(ULONGLONG* pullEventInterest) = 0;

 protected:
  ~ISpEventSink() = default;
};

// The event sink's two methods come ahead of the site's own, which makes GetActions entry 5,
// counting from 0.
struct ISpTTSEngineSite : public ISpEventSink {
  // The result is a mask of SPVESACTIONS bits, not an HRESULT, so FAILED says nothing about it.
  virtual DWORD STDMETHODCALLTYPE GetActions() = 0;
  virtual HRESULT STDMETHODCALLTYPE Write(const void* pBuff, ULONG cb, ULONG* pcbWritten) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetRate(LONG* pRateAdjust) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetVolume(USHORT* pusVolume) = 0;
  // Follows an SPVES_SKIP action. The count is signed because a skip can go backwards; the engine
  // answers with CompleteSkip.
  virtual HRESULT STDMETHODCALLTYPE GetSkipInfo(SPVSKIPTYPE* peType, LONG* plNumItems) = 0;
  virtual HRESULT STDMETHODCALLTYPE CompleteSkip(LONG ulNumSkipped) = 0;

 protected:
  ~ISpTTSEngineSite() = default;
};

struct ISpTTSEngine : public IUnknown {
  // pTextFragList is the head of a list walked through pNext. pWaveFormatEx describes the audio
  // when rguidFormatId is SPDFID_WaveFormatEx.
  virtual HRESULT STDMETHODCALLTYPE Speak(DWORD dwSpeakFlags, REFGUID rguidFormatId, const WAVEFORMATEX* pWaveFormatEx,
                                          const SPVTEXTFRAG* pTextFragList, ISpTTSEngineSite* pOutputSite) = 0;
  // *ppCoMemOutputWaveFormatEx is task-allocated.
  virtual HRESULT STDMETHODCALLTYPE GetOutputFormat(const GUID* pTargetFmtId, const WAVEFORMATEX* pTargetWaveFormatEx,
                                                    GUID* pOutputFormatId,
                                                    WAVEFORMATEX** ppCoMemOutputWaveFormatEx) = 0;

 protected:
  ~ISpTTSEngine() = default;
};

// An interface is recognised by all 16 bytes of its id: those of ISpDataKey and ISpObjectToken
// differ just in the last digit of the first field, 1 against 9.
inline constexpr IID IID_ISpDataKey = {0x14056581, 0xE16C, 0x11D2, {0xBB, 0x90, 0x00, 0xC0, 0x4F, 0x8E, 0xE6, 0xC0}};
inline constexpr IID IID_ISpObjectToken = {0x14056589, 0xE16C, 0x11D2, {0xBB, 0x90, 0x00, 0xC0, 0x4F, 0x8E, 0xE6, 0xC0}};
inline constexpr IID IID_ISpObjectWithToken = {0x5B559F40, 0xE952, 0x11D2, {0xBB, 0x91, 0x00, 0xC0, 0x4F, 0x8E, 0xE6, 0xC0}};
inline constexpr IID IID_ISpEventSink = {0xBE7A9CC9, 0x5F9E, 0x11D2, {0x96, 0x0F, 0x00, 0xC0, 0x4F, 0x8E, 0xE6, 0x28}};
inline constexpr IID IID_ISpTTSEngineSite = {0x9880499B, 0xCCE9, 0x11D2, {0xB5, 0x03, 0x00, 0xC0, 0x4F, 0x79, 0x73, 0x96}};
inline constexpr IID IID_ISpTTSEngine = {0xA74D7C8E, 0x4CC5, 0x4F2F, {0xA6, 0xEB, 0x80, 0x4D, 0xEE, 0x18, 0x50, 0x0E}};

#endif
