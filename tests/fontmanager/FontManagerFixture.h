#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/fonts/FontWriter.h"
#include "engine/sapi/EngineDataDirectory.h"
#include "engine/sapi/VoiceTokenLayout.h"
#include "platform/registry/Registry.h"
#include "tests/platform/RegistryFixture.h"

// A fresh registry and a fresh font folder per test, with the registry's
// EnginePath pointing at the folder; tokens read back as one line each.

namespace fontmanager {

namespace reg = platform::registry;

struct FontSpec {
  std::string name;  // 8-bit text, as a font holds it
  uint32_t flags = 0;
};

struct TokenSpec {
  std::string name;
  std::string vendor;
};

class FontManagerFixture : public RegistryFixture {
 protected:
  void SetUp() override {
    RegistryFixture::SetUp();
    fonts_ = directory_ + "/Stimmen";
    std::filesystem::create_directories(fonts_);
  }

  static void SetEnginePath(reg::Root root, const std::string& path) {
    reg::Key key;
    ASSERT_EQ(key.Create(root, snv::EngineDataDirectory::KeyPath), reg::kSuccess);
    ASSERT_EQ(key.SetString(snv::EngineDataDirectory::ValueName, path), reg::kSuccess);
  }

  // One voice per file, each file named after its place in the list.
  void WriteFonts(const std::vector<FontSpec>& fonts) const {
    for (size_t i = 0; i < fonts.size(); ++i) {
      snv::FontWriter font(snv::CreationTime{2026, 12, 18, 11, 30});
      snv::FontWriter::AddVoice(font.Body(), snv::MakeTestUuid(static_cast<uint8_t>(i + 1)), fonts[i].name, "alias",
                                fonts[i].flags, {});
      ASSERT_EQ(font.Write(fonts_ + "/font" + std::to_string(i) + ".snv"), 1);
    }
  }

  static void AddToken(const TokenSpec& token) {
    reg::Key attributes;
    ASSERT_EQ(attributes.Create(reg::Root::LocalMachine,
                                std::string(snv::VoiceTokenLayout::TokensKeyPath) + "\\" + token.name + "\\Attributes"),
              reg::kSuccess);
    ASSERT_EQ(attributes.SetString("Vendor", token.vendor), reg::kSuccess);
  }

  static std::string Value(const reg::Key& key, const char* name) {
    std::string value;
    return key.QueryString(name, value) == reg::kSuccess ? value : "(none)";
  }

  // "name|vendor|gender|age" per token key, sorted.
  static std::vector<std::string> Tokens() {
    std::vector<std::string> lines;
    reg::Key tokens;
    if (tokens.Open(reg::Root::LocalMachine, snv::VoiceTokenLayout::TokensKeyPath) != reg::kSuccess) return lines;
    std::string name;
    for (uint32_t i = 0; tokens.EnumKeys(i, name) == reg::kSuccess; ++i) {
      reg::Key attributes;
      tokens.OpenSubkey(name + "\\Attributes", attributes);
      lines.push_back(name + "|" + Value(attributes, "Vendor") + "|" + Value(attributes, "Gender") + "|" +
                      Value(attributes, "Age"));
    }
    std::sort(lines.begin(), lines.end());
    return lines;
  }

  std::string fonts_;
};

// Readable names for the parameterised cases.
template <typename Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
  return info.param.name;
}

}  // namespace fontmanager
