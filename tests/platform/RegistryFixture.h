/*
 * Gives each test its own empty temporary directory and names it in SONVEL_REGISTRY, so registry
 * code that reads the variable works on files private to that test.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

// Points the registry at a fresh directory for each test.
class RegistryFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the six X characters in place, so the pattern must be a writable array and
    // not a string literal.
    char pattern[] = "/tmp/sonvel-registry-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    directory_ = pattern;
    setenv("SONVEL_REGISTRY", directory_.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("SONVEL_REGISTRY");
    std::filesystem::remove_all(directory_);
  }

  std::string FileOf(const char* rootName) const { return directory_ + "/" + rootName + ".reg"; }

  void WriteFile(const std::string& path, const std::string& text) const {
    std::ofstream out(path, std::ios::binary);
    out << text;
  }

  std::string ReadFile(const std::string& path) const {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  std::string directory_;
};
