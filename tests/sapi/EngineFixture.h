#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>

#include "engine/sapi/SonvelTTSEngine.h"
#include "platform/audio/WaveFormat.h"
#include "tests/platform/RegistryFixture.h"
#include "tests/sapi/ScriptedEngine.h"
#include "tests/sapi/TestSite.h"

namespace snv::test {

// A fragment list as SAPI hands it over: SPVA_Speak fragments in German at
// full volume, default rate and pitch, unless a test changes them.
class FragmentList {
 public:
  SPVTEXTFRAG& Add(SPVACTIONS action, const std::u16string& text = u"", ULONG sourceOffset = 0) {
    texts_.push_back(text);
    SPVTEXTFRAG fragment{};
    fragment.State.eAction = action;
    fragment.State.LangID = 0x407;
    fragment.State.Volume = 100;
    fragment.State.ePartOfSpeech = SPPS_Unknown;
    fragment.pTextStart = texts_.back().data();
    fragment.ulTextLen = static_cast<ULONG>(texts_.back().size());
    fragment.ulTextSrcOffset = sourceOffset;
    fragments_.push_back(fragment);
    return fragments_.back();
  }
  SPVTEXTFRAG& Speak(const std::u16string& text, ULONG sourceOffset = 0) {
    return Add(SPVA_Speak, text, sourceOffset);
  }
  const SPVTEXTFRAG* First() {
    for (size_t i = 0; i + 1 < fragments_.size(); ++i) fragments_[i].pNext = &fragments_[i + 1];
    if (!fragments_.empty()) fragments_.back().pNext = nullptr;
    return fragments_.empty() ? nullptr : &fragments_.front();
  }

 private:
  std::deque<SPVTEXTFRAG> fragments_;
  std::deque<std::u16string> texts_;
};

// An engine object around a scripted engine, which stays reachable.
inline ISpTTSEngine* CreateScriptedEngine(ScriptedEngine*& scripted) {
  auto engine = std::make_unique<ScriptedEngine>();
  scripted = engine.get();
  ISpTTSEngine* tts = nullptr;
  HRESULT result =
      SonvelTTSEngine::Create(nullptr, IID_ISpTTSEngine, reinterpret_cast<void**>(&tts), std::move(engine));
  EXPECT_EQ(result, S_OK);
  return tts;
}

// An engine object around a scripted engine, with a private registry and a
// wave output that accepts every format.
class EngineFixture : public RegistryFixture {
 protected:
  void SetUp() override {
    RegistryFixture::SetUp();
    previousWaveTest_ = platform::ReplaceWaveFormatTest([](uint32_t, uint16_t, uint16_t) { return true; });
    tts_ = CreateEngine(scripted_);
    ASSERT_NE(tts_, nullptr);
  }
  void TearDown() override {
    if (tts_ != nullptr) tts_->Release();
    platform::ReplaceWaveFormatTest(previousWaveTest_);
    RegistryFixture::TearDown();
  }

  static ISpTTSEngine* CreateEngine(ScriptedEngine*& scripted) { return CreateScriptedEngine(scripted); }

  HRESULT Speak(FragmentList& list, DWORD flags = 0) { return SpeakOn(tts_, list, flags); }
  HRESULT SpeakOn(ISpTTSEngine* tts, FragmentList& list, DWORD flags = 0) {
    return tts->Speak(flags, SPDFID_WaveFormatEx, nullptr, list.First(), &site_);
  }

  TestSite site_;
  ScriptedEngine* scripted_ = nullptr;
  ISpTTSEngine* tts_ = nullptr;
  platform::WaveFormatTest previousWaveTest_ = nullptr;
};

}  // namespace snv::test
