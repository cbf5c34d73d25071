/*
 * Runs the audio of incoming units through the effect chain in a private copy and sends the result
 * on. Process guards Run against failed allocations; Run has CopyUnit gather the copies in out_,
 * sends them as one stream, and only then calls FlushTails, which reuses out_ and unit_. Presets
 * reach the chain through Apply, the callback given to the component list, and AudioFX records
 * reach it from CopyUnit. After a failure in Process or Run the effects' state is cleared, so the
 * next call does not start with leftovers.
 */
#include "engine/signal/AudioFXBase.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include "engine/framework/Records.h"
#include "engine/framework/Status.h"

namespace snv {

namespace {

// A preset's text: its DATA up to the first NUL.
std::string_view PresetText(const Component& preset) {
  const auto* bytes = reinterpret_cast<const char*>(preset.data.data());
  std::string_view text(bytes, preset.data.size());
  // Without a NUL, find returns npos and substr keeps the whole text.
  return text.substr(0, text.find('\0'));
}

// 100 ms of audio in bytes; 0 for a format the chain leaves unchanged,
// whose tail would be silence.
uint32_t TailBlockSize(const EffectFormat& format) {
  if (!format.Supported()) return 0;
  // 22050 Hz mono gives 2205 samples, which is 2205 bytes at 8 bits and 4410 at 16.
  uint32_t size = format.rate * format.channels * 100 / 1000;
  return format.bits == 16 ? size * 2 : size;
}

}  // namespace

AudioFXBase::~AudioFXBase() = default;

const char* AudioFXBase::GetName() const { return "AudioFXBase"; }

void AudioFXBase::DumpData(const uint8_t*, uint32_t) {}

// A missing preset or an empty text leaves both the chain and presetApplied_ as they were. The
// flag is set before the text is applied, so it stays set even when memory runs out.
void AudioFXBase::Apply(const Component* current) {
  if (current == nullptr) return;
  std::string_view text = PresetText(*current);
  if (text.empty()) return;
  presetApplied_ = true;
  try {
    effects_.ApplyText(text);
  } catch (const std::bad_alloc&) {
    // No chain is kept from a text that could not be applied completely; audio then passes without
    // effects.
    effects_.DestroyChain();
    lastStatus = StatusNoMemory;
  }
}

int AudioFXBase::LoadChunk(ChunkNode* chunk) { return components_.LoadChunk(*this, chunk); }

int AudioFXBase::Activate(const Uuid& uuid) { return components_.Activate(*this, uuid); }

int AudioFXBase::SelectVoice(const CatalogueEntry& entry) { return components_.SelectVoice(*this, entry); }

int AudioFXBase::ReleaseVoice(const CatalogueEntry& entry) {
  const Component* current = components_.Current();
  // Compared before the release, because afterwards the component may be gone or another one
  // current.
  bool released = current != nullptr && current->uuid == entry.uuid;
  int result = components_.ReleaseVoice(*this, entry);
  // This comes after the release, so a chain that Apply builds for the next preset during it is
  // removed as well.
  if (released) effects_.DestroyChain();
  return result;
}

int AudioFXBase::QueryVoice(const CatalogueEntry& entry) { return components_.QueryVoice(*this, entry); }

int AudioFXBase::UnloadAll() {
  components_.UnloadAll();
  effects_.DestroyChain();
  return 1;
}

int AudioFXBase::Process(const uint8_t* units, uint32_t length) {
  // Nothing to process counts as success, and nothing is sent.
  if (units == nullptr || length == 0) return 1;
  try {
    return Run(units, length);
  } catch (const std::bad_alloc&) {
    effects_.ClearState();
    lastStatus = StatusNoMemory;
    return 0;
  }
}

// The units in order, sent as one stream; then the tails when the stream
// ends or a preset was applied before this sentence end.
int AudioFXBase::Run(const uint8_t* units, uint32_t length) {
  out_.Rewind();
  Pass pass;
  UnitReader reader;
  for (bool more = reader.Open(units, length); more; more = reader.NextUnit()) {
    if (!CopyUnit(reader, pass)) {
      effects_.ClearState();
      lastStatus = StatusNoMemory;
      return 0;
    }
  }
  // The status is left as Send set it; only the effects need resetting here.
  if (!out_.Empty() && !Send(out_.Data(), out_.Length())) {
    effects_.ClearState();
    return 0;
  }
  // The tails must follow the audio that caused them, and FlushTails rewinds out_, so the stream
  // has to be sent before this.
  if (pass.finishSeen || pass.flushWanted) return FlushTails(pass.finishSeen);
  return 1;
}

// All records are read before the DATA is processed, so a format or an effect text applies to the
// whole DATA of its own unit. Records that end in "continue" are consumed here; the others are
// copied to the output.
int AudioFXBase::CopyUnit(UnitReader& reader, Pass& pass) {
  unit_.Discard();
  Record record;
  for (bool more = reader.FirstRecord(record); more; more = reader.NextRecord(record)) {
    switch (record.kind) {
      case rec::MsgFinish:
        // The end message is held back, because the tails still have to go out before it.
        // FlushTails sends a new one after them.
        pass.finishSeen = true;
        continue;
      case rec::MsgSentenceEnd:
        // Only the first sentence end after a preset asks for a flush; later ones find the flag
        // cleared.
        if (presetApplied_) {
          presetApplied_ = false;
          pass.flushWanted = true;
        }
        continue;
      case rec::AudioFX: {
        std::string text;
        rec::ReadText(record, text);
        // Unlike Apply, this does not set presetApplied_, so a text from the stream causes no
        // flush at the sentence end.
        effects_.ApplyText(text);
        continue;
      }
      case rec::AudioFormat: {
        rec::Format format;
        if (rec::ReadAudioFormat(record, format))
          effects_.SetFormat(format.bitsPerSample, format.sampleRate, format.channels);
        break;
      }
      default:
        break;
    }
    if (!unit_.AddRecord(record.kind, record.payload, record.size)) return 0;
  }
  uint32_t dataLength = reader.DataLength();
  // A unit that came with neither DATA nor records leaves nothing in the output.
  if (dataLength == 0 && reader.InfoLength() == 0) return 1;
  if (!WriteUnit(out_, unit_.Info().Data(), unit_.Info().Length(), reader.Data(), dataLength)) return 0;
  // The copy is this module's own: its DATA is processed where it stands.
  effects_.ProcessPcm(out_.Data() + out_.Length() - dataLength, dataLength);
  return 1;
}

int AudioFXBase::FlushTails(bool finish) {
  uint32_t size = TailBlockSize(effects_.Format());
  // If the block cannot be allocated the tails are dropped, but the state is still cleared and the
  // end message still sent.
  if (size > 0 && block_.Size() != size && !block_.Allocate(size)) size = 0;
  for (int blocks = 0; size > 0 && blocks < MaxTailBlocks && !effects_.TailDone(); ++blocks) {
    int sent = SendTailBlock(size);
    // Pure silence from the chain ends the flush early, and that is no error.
    if (sent < 0) break;
    if (sent == 0) {
      effects_.ClearState();
      return 0;
    }
  }
  effects_.ClearState();
  if (!finish) return 1;
  out_.Rewind();
  unit_.Discard();
  if (!rec::AddEmpty(unit_, rec::MsgFinish) || !unit_.FlushUnit(out_)) {
    lastStatus = StatusNoMemory;
    return 0;
  }
  return Send(out_.Data(), out_.Length());
}

// 1 when a block went out, -1 when the chain made nothing but silence of
// it, 0 when it could not be sent.
int AudioFXBase::SendTailBlock(uint32_t size) {
  // Either silence is a single repeated byte, 128 for 8-bit and 0 for 16-bit samples, so memset
  // and the byte-wise test below serve both formats.
  const uint8_t silence = effects_.Format().EightBit() ? 128 : 0;
  std::memset(block_.Data(), silence, size);
  effects_.ProcessPcm(block_.Data(), size);
  const uint8_t* start = block_.Data();
  if (std::all_of(start, start + size, [silence](uint8_t b) { return b == silence; })) return -1;
  out_.Rewind();
  if (!WriteUnit(out_, nullptr, 0, block_.Data(), size)) {
    lastStatus = StatusNoMemory;
    return 0;
  }
  return Send(out_.Data(), out_.Length()) ? 1 : 0;
}

}  // namespace snv
