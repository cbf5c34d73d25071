/*
 * Defines the data that passes between a speech engine and its host: the wave format of the
 * output, the linked text fragments with the voice state for each, and the events sent back.
 * Numbers and member order are part of the binary interface, so neither can change without
 * breaking the other side. The order of the stream formats also carries meaning inside this
 * program, because StreamFormatToWaveFormat takes rate, width and channels from the number itself.
 */
#pragma once

#include "platform/com/ComTypes.h"

// SAPI 5's structures and constants for text-to-speech engines, with SAPI's
// numbering and member order. On Windows the toolchain's sapi.h and
// sapiddk.h supply them; elsewhere they are declared here.

#ifdef _WIN32

#include <mmreg.h>
#include <sapi.h>
#include <sapiddk.h>

#else

#pragma pack(push, 1)
// Packed to 1 byte, the members add up to 2+2+4+4+2+2+2 = 18 bytes; natural alignment would pad
// the structure to 20 and the assertion below would fail.
struct WAVEFORMATEX {
  WORD wFormatTag;
  WORD nChannels;
  DWORD nSamplesPerSec;
  DWORD nAvgBytesPerSec;
  WORD nBlockAlign;
  WORD wBitsPerSample;
  WORD cbSize;
};
#pragma pack(pop)
static_assert(sizeof(WAVEFORMATEX) == 18);

inline constexpr WORD WAVE_FORMAT_PCM = 1;

using SPPHONEID = WCHAR;

enum SPVACTIONS {
  SPVA_Speak = 0,
  SPVA_Silence = 1,
  SPVA_Pronounce = 2,
  SPVA_Bookmark = 3,
  SPVA_SpellOut = 4,
  SPVA_Section = 5,
  SPVA_ParseUnknownTag = 6,
};

// Bits that can arrive together: a rate and a volume change give 4 | 8 = 12. SPVES_CONTINUE is 0,
// so it has to be tested with ==, not &.
enum SPVESACTIONS {
  SPVES_CONTINUE = 0,
  SPVES_ABORT = 1 << 0,
  SPVES_SKIP = 1 << 1,
  SPVES_RATE = 1 << 2,
  SPVES_VOLUME = 1 << 3,
};

enum SPVSKIPTYPE {
  SPVST_SENTENCE = 1 << 0,
};

enum SPPARTOFSPEECH {
  // Distinct from SPPS_Unknown: -1 means no part of speech was imposed, 0 that it is unknown.
  SPPS_NotOverriden = -1,
  SPPS_Unknown = 0,
  SPPS_Noun = 0x1000,
  SPPS_Verb = 0x2000,
  SPPS_Modifier = 0x3000,
  SPPS_Function = 0x4000,
  SPPS_Interjection = 0x5000,
};

enum SPEVENTENUM {
  SPEI_UNDEFINED = 0,
  SPEI_START_INPUT_STREAM = 1,
  SPEI_END_INPUT_STREAM = 2,
  SPEI_VOICE_CHANGE = 3,
  SPEI_TTS_BOOKMARK = 4,
  SPEI_WORD_BOUNDARY = 5,
  SPEI_PHONEME = 6,
  SPEI_SENTENCE_BOUNDARY = 7,
  SPEI_VISEME = 8,
  SPEI_TTS_AUDIO_LEVEL = 9,
  SPEI_TTS_PRIVATE = 15,
  // The range marks share their values with real events, 1 with SPEI_START_INPUT_STREAM and 15
  // with SPEI_TTS_PRIVATE, so a switch cannot list both names.
  SPEI_MIN_TTS = 1,
  SPEI_MAX_TTS = 15,
};

enum SPEVENTLPARAMTYPE {
  SPET_LPARAM_IS_UNDEFINED = 0,
  SPET_LPARAM_IS_TOKEN = 1,
  SPET_LPARAM_IS_OBJECT = 2,
  SPET_LPARAM_IS_POINTER = 3,
  SPET_LPARAM_IS_STRING = 4,
};

// Speak flags.
enum SPEAKFLAGS {
  SPF_DEFAULT = 0,
  SPF_ASYNC = 1 << 0,
  SPF_PURGEBEFORESPEAK = 1 << 1,
  SPF_IS_FILENAME = 1 << 2,
  // With neither this bit nor SPF_IS_NOT_XML set, SAPI decides from the text whether it is XML.
  SPF_IS_XML = 1 << 3,
  SPF_IS_NOT_XML = 1 << 4,
  SPF_PERSIST_XML = 1 << 5,
  SPF_NLP_SPEAK_PUNC = 1 << 6,
};

// Four formats per rate (8-bit mono, 8-bit stereo, 16-bit mono, 16-bit
// stereo), from 8 kHz up to 48 kHz.
enum SPSTREAMFORMAT {
  SPSF_Default = -1,
  SPSF_NoAssignedFormat = 0,
  SPSF_Text = 1,
  SPSF_NonStandardFormat = 2,
  SPSF_ExtendedAudioFormat = 3,
  // The formats after this one are numbered by position: 16 kHz is the fourth rate, so its 16-bit
  // mono is 4 + 4*3 + 2 = 18. An entry added in between would shift those behind it.
  SPSF_8kHz8BitMono = 4,
  SPSF_8kHz8BitStereo,
  SPSF_8kHz16BitMono,
  SPSF_8kHz16BitStereo,
  SPSF_11kHz8BitMono,
  SPSF_11kHz8BitStereo,
  SPSF_11kHz16BitMono,
  SPSF_11kHz16BitStereo,
  SPSF_12kHz8BitMono,
  SPSF_12kHz8BitStereo,
  SPSF_12kHz16BitMono,
  SPSF_12kHz16BitStereo,
  SPSF_16kHz8BitMono,
  SPSF_16kHz8BitStereo,
  SPSF_16kHz16BitMono,
  SPSF_16kHz16BitStereo,
  SPSF_22kHz8BitMono,
  SPSF_22kHz8BitStereo,
  SPSF_22kHz16BitMono,
  SPSF_22kHz16BitStereo,
  SPSF_24kHz8BitMono,
  SPSF_24kHz8BitStereo,
  SPSF_24kHz16BitMono,
  SPSF_24kHz16BitStereo,
  SPSF_32kHz8BitMono,
  SPSF_32kHz8BitStereo,
  SPSF_32kHz16BitMono,
  SPSF_32kHz16BitStereo,
  SPSF_44kHz8BitMono,
  SPSF_44kHz8BitStereo,
  SPSF_44kHz16BitMono,
  SPSF_44kHz16BitStereo,
  SPSF_48kHz8BitMono,
  SPSF_48kHz8BitStereo,
  SPSF_48kHz16BitMono,
  SPSF_48kHz16BitStereo,
};
static_assert(SPSF_44kHz16BitMono == 34 && SPSF_44kHz16BitStereo == 35 && SPSF_48kHz16BitStereo == 39);

struct SPVPITCH {
  LONG MiddleAdj;
  LONG RangeAdj;
};

struct SPVCONTEXT {
  LPCWSTR pCategory;
  LPCWSTR pBefore;
  LPCWSTR pAfter;
};

struct SPVSTATE {
  // The action decides which members count: SPVA_Silence uses SilenceMSecs, SPVA_Pronounce uses
  // pPhoneIds.
  SPVACTIONS eAction;
  LANGID LangID;
  WORD wReserved;
  LONG EmphAdj;
  LONG RateAdj;
  ULONG Volume;
  SPVPITCH PitchAdj;
  ULONG SilenceMSecs;
  SPPHONEID* pPhoneIds;  // zero-ended
  SPPARTOFSPEECH ePartOfSpeech;
  SPVCONTEXT Context;
};

// The text of a fragment is ulTextLen characters; it need not end in a zero.
struct SPVTEXTFRAG {
  // Null in the last fragment.
  SPVTEXTFRAG* pNext;
  SPVSTATE State;
  LPCWSTR pTextStart;
  ULONG ulTextLen;
  ULONG ulTextSrcOffset;
};

// ullAudioStreamOffset counts bytes of the output stream.
struct SPEVENT {
  WORD eEventId;
  // One of SPEVENTLPARAMTYPE; it tells the receiver how to read lParam and whether there is
  // something to free.
  WORD elParamType;
  ULONG ulStreamNum;
  ULONGLONG ullAudioStreamOffset;
  WPARAM wParam;
  LPARAM lParam;
};

inline constexpr GUID SPDFID_WaveFormatEx = {0xC31ADBAE, 0x527F, 0x4FF5, {0xA2, 0x30, 0xF6, 0x2B, 0xB6, 0x1F, 0xF7, 0x0C}};
inline constexpr GUID SPDFID_Text = {0x7CEEF9F9, 0x3D13, 0x11D2, {0x9E, 0xE7, 0x00, 0xC0, 0x4F, 0x79, 0x73, 0x96}};

// The cast keeps the top bit, which makes the HRESULT negative, so FAILED is true for it.
inline constexpr HRESULT SPERR_ALREADY_INITIALIZED = static_cast<HRESULT>(0x80045002u);

#endif
