#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/fonts/FontWriter.h"

// A fresh directory per test for font files written with FontWriter.

namespace snv {

class FontDirectoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    for (char& c : name)
      if (c == '/') c = '_';
    directory_ = std::filesystem::temp_directory_path() / ("sonvel-fonts-" + name);
    std::filesystem::remove_all(directory_);
    std::filesystem::create_directories(directory_);
  }
  void TearDown() override { std::filesystem::remove_all(directory_); }

  std::string PathOf(const std::string& file) const { return (directory_ / file).string(); }

  std::string Write(const std::string& file, const FontWriter& font) {
    std::string path = PathOf(file);
    EXPECT_EQ(font.Write(path), 1) << path;
    return path;
  }

  std::string WriteBytes(const std::string& file, const std::vector<uint8_t>& bytes) {
    std::string path = PathOf(file);
    std::FILE* out = std::fopen(path.c_str(), "wb");
    EXPECT_NE(out, nullptr);
    if (out != nullptr) {
      std::fwrite(bytes.data(), 1, bytes.size(), out);
      std::fclose(out);
    }
    return path;
  }

  static FontWriter NewFont() { return FontWriter(CreationTime{2026, 12, 18, 11, 30}); }

  std::filesystem::path directory_;
};

}  // namespace snv
