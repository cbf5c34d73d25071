#pragma once

#include <atomic>
#include <cstdint>

#include "engine/framework/Catalogue.h"
#include "engine/framework/Uuid.h"

// The module base class. Every module of the chain derives from it, is
// linked to its neighbours by prev and next (which it does not own) and
// forwards what it does not implement to next; SelectVoiceByName alone goes
// upstream. The order of the virtual operations is part of the design and
// is kept as it stands.

namespace snv {

class ChunkNode;
class ExceptionDictionary;

// Chain flags.
inline constexpr uint32_t FlagAbort = 0x08;
inline constexpr uint32_t ResetFlagsMask = 0x18;

class Base {
 public:
  explicit Base(Base* prev);
  Base(const Base&) = delete;
  Base& operator=(const Base&) = delete;

  virtual ~Base();                                                   // 0
  virtual const char* GetName() const;                               // 1
  virtual void Dump(const uint8_t* units, uint32_t length);          // 2
  virtual void DumpState();                                          // 3
  virtual void DumpData(const uint8_t* data, uint32_t length);       // 4
  virtual int LoadChunk(ChunkNode* chunk);                           // 5
  virtual int PassChunk(ChunkNode* chunk);                           // 6
  virtual int Send(const uint8_t* units, uint32_t length);           // 7
  virtual int PassThrough(const uint8_t* units, uint32_t length);    // 8
  virtual int Process(const uint8_t* units, uint32_t length) = 0;    // 9
  virtual bool TestFlag(uint32_t mask);                              // 10
  virtual void SetFlag(uint32_t mask, int on);                       // 11
  virtual void EndOfInput();                                         // 12
  virtual int16_t GetVolumeLevel();                                  // 13
  virtual int16_t SetVolumeLevel(int16_t value);                     // 14
  virtual int16_t GetVolume();                                       // 15
  virtual int16_t SetVolume(int16_t value);                          // 16
  virtual int16_t GetPitch();                                        // 17
  virtual int16_t SetPitch(int16_t value);                           // 18
  virtual int16_t GetSpeed();                                        // 19
  virtual int16_t SetSpeed(int16_t value);                           // 20
  virtual int16_t GetIntonation();                                   // 21
  virtual int16_t SetIntonation(int16_t value);                      // 22
  virtual int16_t GetRoughness();                                    // 23
  virtual int16_t SetRoughness(int16_t value);                       // 24
  virtual int AnalyseWord(const char* text, int length, uint32_t* scoreWord, int* analysedLength);  // 25
  virtual int CountAnalyses(const char* text, int length);           // 26
  virtual bool IsSpace(uint8_t c);                                   // 27
  virtual bool IsDigit(uint8_t c);                                   // 28
  virtual bool IsAlpha(uint8_t c);                                   // 29
  virtual bool IsAlnum(uint8_t c);                                   // 30
  virtual bool IsPunct(uint8_t c);                                   // 31
  virtual bool IsUpper(uint8_t c);                                   // 32
  virtual bool IsLower(uint8_t c);                                   // 33
  virtual int CompareNoCase(const char* a, const char* b);           // 34
  virtual int CompareNoCaseN(const char* a, const char* b, int n);   // 35
  virtual uint8_t MapChar(uint8_t c);                                // 36
  virtual int Activate(const Uuid& uuid);                            // 37
  virtual int PassActivate(const Uuid& uuid);                        // 38
  virtual int UnloadAll();                                           // 39
  virtual int SelectVoice(const CatalogueEntry& entry);              // 40
  virtual int SelectVoiceByName(const char* name, int gender, int age, int language);  // 41
  virtual int ReleaseVoice(const CatalogueEntry& entry);             // 42
  virtual int QueryVoice(const CatalogueEntry& entry);               // 43
  virtual const ExceptionDictionary* GetParserData();                // 44

  Base* Prev() const { return prev_; }
  Base* Next() const { return next_; }
  const uint8_t* LastData() const { return lastData_; }
  uint32_t LastLength() const { return lastLength_; }
  uint32_t Flags() const { return flags_.load(std::memory_order_relaxed); }

  // The character classes of the engine when no parser data answers them.
  static bool BaseIsSpace(uint8_t c);
  static bool BaseIsDigit(uint8_t c);
  static bool BaseIsAlpha(uint8_t c);
  static bool BaseIsAlnum(uint8_t c);
  static bool BaseIsPunct(uint8_t c);
  static bool BaseIsUpper(uint8_t c);
  static bool BaseIsLower(uint8_t c);
  static int BaseCompareNoCase(const char* a, const char* b);
  static int BaseCompareNoCaseN(const char* a, const char* b, int n);

 protected:
  // Send and PassThrough: trace, refuse while aborted, hand to next.
  int HandOn(const uint8_t* units, uint32_t length);
  void RememberSent(const uint8_t* units, uint32_t length) {
    lastData_ = units;
    lastLength_ = length;
  }

 private:
  Base* prev_ = nullptr;
  Base* next_ = nullptr;
  const uint8_t* lastData_ = nullptr;
  uint32_t lastLength_ = 0;
  // Set from other threads (an abort), read at every Send.
  std::atomic<uint32_t> flags_{0};
};

// The upstream text modules ask next for every character class, so that
// the questions reach the parser; without next the base rules answer.
class UpstreamTextBase : public Base {
 public:
  using Base::Base;

  bool IsSpace(uint8_t c) override;
  bool IsDigit(uint8_t c) override;
  bool IsAlpha(uint8_t c) override;
  bool IsAlnum(uint8_t c) override;
  bool IsPunct(uint8_t c) override;
  bool IsUpper(uint8_t c) override;
  bool IsLower(uint8_t c) override;
  int CompareNoCase(const char* a, const char* b) override;
  int CompareNoCaseN(const char* a, const char* b, int n) override;
};

}  // namespace snv
