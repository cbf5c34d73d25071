/*
 * Forms the head of the module chain: unit streams enter through Process or Inject, and abort,
 * reset and audio format requests start here. The abort state is kept twice, in an atomic word
 * that answers the callers and in the flags set through SetFlag. A chosen audio format is stored
 * here and also sent as a record through Inject, the way other units travel.
 */
#include "engine/chain/MainBase.h"

#include "engine/framework/DataDumps.h"
#include "engine/framework/Records.h"
#include "engine/framework/Trace.h"
#include "engine/framework/Unit.h"
#include "platform/audio/WaveFormat.h"

namespace snv {

namespace {

// The formats tried, best first, when the caller asks for none.
constexpr rec::Format PreferredFormats[] = {
    {44100, 16, 2}, {44100, 16, 1}, {22050, 16, 2}, {22050, 16, 1}, {11025, 16, 2}, {11025, 16, 1},
    {44100, 8, 2},  {44100, 8, 1},  {22050, 8, 2},  {22050, 8, 1},  {11025, 8, 2},  {11025, 8, 1},
};

}  // namespace

MainBase::MainBase() : Base(nullptr) { TraceFromEnvironment(); }

// What the engine traced reaches its file when the engine goes, so that the
// program that made it can take the file at once.
MainBase::~MainBase() { TraceFlush(); }

const char* MainBase::GetName() const { return "MainBase"; }

void MainBase::DumpData(const uint8_t* data, uint32_t length) { DumpTextData(data, length); }

int MainBase::Process(const uint8_t* units, uint32_t length) { return PassThrough(units, length); }

int MainBase::Inject(const uint8_t* units, uint32_t length) { return Process(units, length); }

// Setting the bit and reading its old value is one atomic step, so of two threads aborting at once
// just one gets false.
bool MainBase::Abort() {
  bool wasSet = (engineFlags_.fetch_or(FlagAbort, std::memory_order_relaxed) & FlagAbort) != 0;
  SetFlag(FlagAbort, 1);
  return wasSet;
}

bool MainBase::IsAborted() const { return (engineFlags_.load(std::memory_order_relaxed) & FlagAbort) != 0; }

// The answer has the opposite sense to Abort's: the first Reset after an Abort returns false.
bool MainBase::Reset() {
  bool noneSet = (engineFlags_.fetch_and(~ResetFlagsMask, std::memory_order_relaxed) & ResetFlagsMask) == 0;
  SetFlag(ResetFlagsMask, 0);
  return noneSet;
}

int MainBase::SetAudioFormat(uint32_t sampleRate, uint8_t bitsPerSample, uint8_t channels, int force) {
  bool complete = sampleRate != 0 && bitsPerSample != 0 && channels != 0;
  rec::Format chosen{44100, 16, 2};
  bool accepted = true;
  if (complete && (force != 0 || platform::IsFormatSupported(sampleRate, bitsPerSample, channels))) {
    chosen = {sampleRate, bitsPerSample, channels};
  } else {
    // A zero field leads here even with force set. Success means that some listed format was
    // supported, not the requested one, so callers read CurrentAudioFormat. If none is, 44100/16/2
    // is still stored and sent, but the result is 0.
    accepted = false;
    for (const rec::Format& format : PreferredFormats) {
      if (platform::IsFormatSupported(format.sampleRate, format.bitsPerSample, format.channels)) {
        chosen = format;
        accepted = true;
        break;
      }
    }
  }
  audioFormat_ = chosen;

  UnitWriter writer;
  Stream unit;
  if (!rec::AddAudioFormat(writer, chosen.sampleRate, chosen.bitsPerSample, chosen.channels) ||
      !writer.FlushUnit(unit))
    return 0;
  int injected = Inject(unit.Data(), unit.Length());
  return injected != 0 && accepted ? 1 : 0;
}

void MainBase::SetOutputCallback(OutputCallback callback, void* user) { audioOut_.SetOutputCallback(callback, user); }

// The pointers are to members, so they are not the caller's to delete and end with the engine.
std::vector<Base*> MainBase::Modules() {
  return {&interpreter_, &textFX_, &preParser_, &parser_, &phonFX_, &intonation_,
          &phon2MSeg_,   &mseg2Audio_, &audioFX_, &audioOut_};
}

}  // namespace snv
