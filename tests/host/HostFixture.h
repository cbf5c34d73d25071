#pragma once

#include <gtest/gtest.h>
#include <signal.h>

#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "engine/sapi/EngineIds.h"
#include "platform/com/Guid.h"
#include "platform/registry/Registry.h"
#include "tests/platform/RegistryFixture.h"
#include "tests/tools/ToolRun.h"

// The host in a process of its own with the test's registry, run in the
// test's directory.

namespace hosttest {

namespace reg = platform::registry;

inline const std::string kHost = SONVEL_HOST;
inline const std::string kFakeEngine = SONVEL_FAKE_ENGINE;
inline const std::string kFontTool = SONVEL_FONT_TOOL;
inline const std::string kTwoVoices = SONVEL_FIXTURES "/two-voices.txt";
inline constexpr const char* kTokens = "SOFTWARE\\Microsoft\\Speech\\Voices\\Tokens";

using Result = tooltest::Result;

class Host : public RegistryFixture {
 protected:
  // With interruptWhenSpeaking the host gets a Ctrl-C once audio reaches
  // out.wav (whatever the start takes on a slow machine).
  Result Run(std::vector<std::string> args, const std::string& input = "", bool interruptWhenSpeaking = false) {
    tooltest::Run run;
    run.args = std::move(args);
    run.input = input;
    if (interruptWhenSpeaking) run.signals.push_back({SIGINT, [this] { return AudioArrived(); }});
    return Run(std::move(run));
  }
  Result Run(tooltest::Run run) {
    run.args.insert(run.args.begin(), kHost);
    run.directory = directory_;
    return tooltest::RunProgram(run);
  }

  // The audio goes into a temporary file beside out.wav until the end.
  bool AudioArrived() const {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(directory_, error)) {
      if (entry.path().filename().string().starts_with("out.wav.partial-") && entry.file_size(error) > 44) return true;
    }
    return false;
  }

  std::vector<std::string> Lines(const std::string& path) {
    std::istringstream in(ReadFile(path));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  void AddToken(const std::string& name, const std::string& vendor, const std::string& classId) {
    reg::Key token, attributes;
    ASSERT_EQ(token.Create(reg::Root::LocalMachine, std::string(kTokens) + "\\" + name), reg::kSuccess);
    ASSERT_EQ(token.SetString("", name), reg::kSuccess);
    ASSERT_EQ(token.SetString("CLSID", classId), reg::kSuccess);
    ASSERT_EQ(token.CreateSubkey("Attributes", attributes), reg::kSuccess);
    ASSERT_EQ(attributes.SetString("Name", name), reg::kSuccess);
    ASSERT_EQ(attributes.SetString("Vendor", vendor), reg::kSuccess);
  }

  // A font folder in the test's directory holding the two-voice fixture.
  void MakeFontsFolder(const std::string& name = "fonts") {
    std::filesystem::create_directory(directory_ + "/" + name);
    ASSERT_EQ(std::system((kFontTool + " build " + kTwoVoices + " -o " + directory_ + "/" + name + "/two.snv").c_str()), 0);
  }
};

inline std::string Bookmark(const std::string& name) {
  return "{\"event\":\"SPEI_TTS_BOOKMARK\",\"offset\":0,\"wParam\":" + std::to_string(name.size()) + ",\"lParam\":\"" +
         name + "\"}";
}

// The fake engine's audio for a text: two 16-bit samples per character.
inline std::string FakeAudio(const std::u16string& text) {
  std::string pcm;
  for (char16_t unit : text) {
    for (int copy = 0; copy < 2; ++copy) {
      pcm += static_cast<char>(unit & 0xFF);
      pcm += static_cast<char>(unit >> 8);
    }
  }
  return pcm;
}

inline uint32_t U32(const std::string& bytes, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(bytes[at + static_cast<size_t>(i)]);
  return v;
}

inline std::string EngineClassText() { return platform::GuidToString(snv::CLSID_SonvelTTSEngine); }

}  // namespace hosttest
