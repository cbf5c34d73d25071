// The user's own pronunciations in "user.dic": which lines count, how bad
// ones are reported, and how an entry reaches the parser through TextFX.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "engine/framework/Trace.h"
#include "engine/text/TextFXBase.h"
#include "engine/text/UserDictionary.h"
#include "tests/text/ParserFixture.h"

namespace snv::test {
namespace {

// One line per case, numbered from 1.
constexpr char Lines[] =
    "# my words\n"                          // 1 comment
    "Haus\th'aUs\tNN\n"                     // 2
    "T\xC3\xBCr\tt'y:6\tNN\n"               // 3 UTF-8 in the word
    "\n"                                    // 4 empty
    "no tabs here\n"                        // 5
    "Wort\tv!6t\tNN\n"                      // 6 no SAMPA
    "Auto\t'aUto\tNOUNS\n"                  // 7 part of speech of five
    "\tfo:\tNN\n"                           // 8 empty word
    "haus\th'aUs\tNN\n"                     // 9 a word given before
    "Zug\tts'u:k\n"                         // 10 no part of speech
    "Kaffee\xE2\x98\x95\tk'afe:\tNN\n"      // 11 beyond the code page
    "Bahn\tb'a:n\tNN\tx\n"                  // 12 four fields
    "Weg\tv'e:k\tNN\r\n";                   // 13 a Windows line end

TEST(UserDictionary, TakesTheGoodLinesAndReportsTheBadOnesByNumber) {
  TraceStartInMemory(TraceLevelUnits, TraceModules);
  ExceptionDictionary dictionary;
  EXPECT_EQ(ReadUserDictionaryText(Lines, dictionary), 4u);
  const std::string trace = TraceTake();
  TraceStop();
  for (const char* word : {"Haus", "T\xFCr", "Zug", "Weg"}) EXPECT_GE(dictionary.Find(word, strlen(word)), 0) << word;
  EXPECT_EQ(dictionary.At(static_cast<size_t>(dictionary.Find("Zug", 3))).partOfSpeech, "");
  EXPECT_EQ(dictionary.At(static_cast<size_t>(dictionary.Find("Weg", 3))).partOfSpeech, "NN");
  for (int line : {5, 6, 7, 8, 9, 11, 12})
    EXPECT_NE(trace.find("user.dic line " + std::to_string(line) + ": "), std::string::npos) << line << "\n" << trace;
  for (int line : {1, 2, 3, 4, 10, 13})
    EXPECT_EQ(trace.find("user.dic line " + std::to_string(line) + ": "), std::string::npos) << line;
}

class UserDictionaryFile : public testing::Test {
 protected:
  void SetUp() override {
    // One folder per test and process: tests run side by side.
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    directory_ = std::filesystem::path(testing::TempDir()) /
                 ("parser-user-dic-" + std::string(test->name()) + "-" + std::to_string(::getpid()));
    std::filesystem::create_directories(directory_);
    std::ofstream(directory_ / UserDictionaryName) << "Haus\th'aUs\tNNAL\nRad\tr'a:t\tNNAL\n";
    font_ = LoadFixture("parser-font.txt");
  }
  void TearDown() override { std::filesystem::remove_all(directory_); }

  std::filesystem::path directory_;
  std::unique_ptr<Container> font_;
};

TEST_F(UserDictionaryFile, IsReadWhenParserDataBecomesCurrent) {
  ParserBase parser(nullptr);
  parser.SetDataDirectory(directory_.string());
  EXPECT_EQ(parser.GetParserData()->Count(), 0u);
  ASSERT_EQ(parser.LoadChunk(FindChunk(*font_, ParserBase::ChunkIdPARS)), 1);
  EXPECT_EQ(parser.GetParserData()->Count(), 2u);
  // Read again on the next change: the file may have changed meanwhile.
  std::ofstream(directory_ / UserDictionaryName, std::ios::app) << "Tee\tt'e:\n";
  CatalogueEntry entry;
  entry.uuid = parser.Components().Current()->data.Id();
  ASSERT_EQ(parser.SelectVoice(entry), 1);
  EXPECT_EQ(parser.GetParserData()->Count(), 3u);
}

// TextFX replaces a word of the dictionary by its transcription; the parser
// speaks it as a user word.
TEST_F(UserDictionaryFile, AnEntryIsSpokenAsItsTranscription) {
  TextFXBase textFX(nullptr);
  ParserBase parser(&textFX);
  UnitSink sink(&parser);
  parser.SetDataDirectory(directory_.string());
  ASSERT_EQ(parser.LoadChunk(FindChunk(*font_, ParserBase::ChunkIdPARS)), 1);
  const std::string text = "Haus";
  UnitWriter unit;
  AppendTextReference(unit, text.data(), static_cast<uint32_t>(text.size()));
  Stream in;
  unit.FlushUnit(in);
  textFX.Process(in.Data(), in.Length());
  ASSERT_FALSE(sink.received.empty());
  std::vector<std::string> phonemes;
  for (const OutUnit& out : ReadUnits(sink.received.back()))
    if (out.Has(rec::UserSampa)) phonemes.push_back(out.Phonemes());
  // "h'aUs": h, a, U, s; a user transcription begins its word.
  EXPECT_EQ(phonemes, std::vector<std::string>{"#h'aUs"});
}

}  // namespace
}  // namespace snv::test
