/*
 * Checks how the command line becomes a Command, without running anything. Parse puts a program
 * name before the arguments and hands them to ParseCommandLine, which fills the options or throws
 * a UsageError. The tests compare the filled fields and, for refused input, the exact message, so
 * a changed wording must be changed here too.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/sonvel/CommandLine.h"

namespace sonvel {
namespace {

Command Parse(const std::vector<std::string>& args) {
  std::vector<std::string> all(1, "sonvel");
  all.insert(all.end(), args.begin(), args.end());
  return ParseCommandLine(all);
}

// The numbers sit on the limits of their ranges, and +10 shows that a plus sign is accepted. A
// value may begin with a dash: -10 after --rate is its value and not an option.
TEST(CommandLine, SayTakesEveryOption) {
  Command c = Parse({"say",           "Hallo Welt.", "-o",       "out.wav",  "--voice",  "Anna",
                     "--fonts",       "/f",          "--rate",   "-10",      "--volume", "0",
                     "--pitch",       "+10",         "--events", "ev.jsonl", "--trace",  "t.txt",
                     "--abort-after", "250",         "--engine", "lib.so",   "--ssml"});
  ASSERT_EQ(c.name, "say");
  const SayOptions& s = c.say;
  EXPECT_EQ(s.source, TextSource::Argument);
  EXPECT_EQ(s.text, "Hallo Welt.");
  EXPECT_EQ(s.outputPath, "out.wav");
  EXPECT_EQ(s.voice, "Anna");
  EXPECT_EQ(s.fontsDirectory, "/f");
  EXPECT_EQ(s.rate, -10);
  EXPECT_EQ(s.volume, 0);
  EXPECT_EQ(s.pitch, 10);
  EXPECT_EQ(s.eventsPath, "ev.jsonl");
  EXPECT_EQ(s.tracePath, "t.txt");
  // Without a value the dereference below would be undefined, so this check has to end the test.
  ASSERT_TRUE(s.abortAfterMs.has_value());
  EXPECT_EQ(*s.abortAfterMs, 250u);
  EXPECT_EQ(s.enginePath, "lib.so");
  EXPECT_TRUE(s.ssml);
}

// For -f the text field holds the path, not the contents of the file. A lone dash is standard
// input where a text is expected and is kept as it stands after -o.
TEST(CommandLine, TextSourcesAndDefaults) {
  Command file = Parse({"say", "-f", "text.txt"});
  EXPECT_EQ(file.say.source, TextSource::File);
  EXPECT_EQ(file.say.text, "text.txt");
  Command input = Parse({"say", "-", "-o", "-"});
  EXPECT_EQ(input.say.source, TextSource::StandardInput);
  EXPECT_EQ(input.say.outputPath, "-");
  EXPECT_EQ(input.say.volume, 100);
  EXPECT_EQ(input.say.rate, 0);
  EXPECT_FALSE(input.say.abortAfterMs.has_value());
  EXPECT_FALSE(input.say.ssml);
  EXPECT_EQ(Parse({"voices"}).name, "voices");
  EXPECT_EQ(Parse({"register", "--engine", "x.so"}).say.enginePath, "x.so");
  EXPECT_EQ(Parse({"--help"}).name, "help");
}

TEST(CommandLine, BadInputGivesOneClearLine) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  // The numbers fail in different ways: 11 is one past the limit, 1.5 has characters left over, '
  // 3' starts with a space, and the twenty digits overflow. An empty argument counts as a value,
  // so it is reported as a bad number and not as a missing one.
  const std::vector<Case> cases = {
      {{}, "no command given (say, voices, register, unregister)"},
      {{"speak"}, "unknown command speak"},
      {{"say"}, "say needs a text (an argument, -f FILE or -)"},
      {{"say", "a", "b"}, "say takes one text (an argument, -f FILE or -)"},
      {{"say", "a", "-f", "x"}, "say takes one text (an argument, -f FILE or -)"},
      {{"say", "a", "--rate"}, "--rate needs a value"},
      {{"say", "a", "--rate", "11"}, "bad number for --rate: '11' (expected -10..10)"},
      {{"say", "a", "--rate", "1.5"}, "bad number for --rate: '1.5' (expected -10..10)"},
      {{"say", "a", "--volume", "-1"}, "bad number for --volume: '-1' (expected 0..100)"},
      {{"say", "a", "--volume", ""}, "bad number for --volume: '' (expected 0..100)"},
      {{"say", "a", "--pitch", " 3"}, "bad number for --pitch: ' 3' (expected -10..10)"},
      {{"say", "a", "--pitch", "99999999999999999999"},
       "bad number for --pitch: '99999999999999999999' (expected -10..10)"},
      {{"say", "a", "--abort-after", "soon"}, "bad number for --abort-after: 'soon' (expected 0..86400000)"},
      {{"say", "a", "--loud"}, "unknown option --loud"},
      {{"voices", "extra"}, "voices takes no argument extra"},
  };
  for (const Case& c : cases) {
    try {
      Parse(c.args);
      // Reached when nothing was thrown. ADD_FAILURE records it and lets the loop go on to the
      // remaining cases.
      ADD_FAILURE() << "accepted: " << c.message;
    } catch (const UsageError& error) {
      EXPECT_STREQ(error.what(), c.message);
    }
  }
}

TEST(CommandLine, AnEffectTextForOneRun) {
  EXPECT_EQ(Parse({"say", "a", "--effect", "{Hall:RV=1:20,0.9,0.1,0.5,0.3;}"}).say.effect,
            "{Hall:RV=1:20,0.9,0.1,0.5,0.3;}");
  // An empty effect stands for no effect given, which fits with the refusal of an empty --effect
  // value below.
  EXPECT_EQ(Parse({"say", "a"}).say.effect, "");
  struct Case {
    std::string effect;
    const char* message;
  };
  // 801 characters are one more than the limit allows.
  const std::vector<Case> cases = {
      {"", "--effect needs an effect text, e.g. --effect 'GA=1:-6;'"},
      {"GA=1:-6;#", "--effect: an effect text cannot hold '#'"},
      {std::string(801, ';'), "--effect: an effect text of at most 800 characters"},
  };
  for (const Case& c : cases) {
    try {
      Parse({"say", "a", "--effect", c.effect});
      ADD_FAILURE() << "accepted: " << c.message;
    } catch (const UsageError& error) {
      EXPECT_STREQ(error.what(), c.message);
    }
  }
  // The byte FF cannot occur in UTF-8, so this text is refused although its length is fine and it
  // holds no '#'.
  EXPECT_THROW(Parse({"say", "a", "--effect", "GA=1:$\xFF=1;"}), UsageError) << "not UTF-8";
}

}  // namespace
}  // namespace sonvel
