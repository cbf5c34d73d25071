/*
 * Runs the host as a user would and judges it by exit status, error output, WAV file and event
 * file. Most runs load the fake engine, whose audio follows from the text and whose first four
 * events name the class, voice, data directory and settings it was given. Tokens and registry
 * values are set up before a run and read back after it. The last tests need the real engine and
 * are built when SONVEL_REAL_ENGINE is defined.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/host/HostFixture.h"

namespace hosttest {
namespace {

TEST_F(Host, SpeaksIntoAWavFileWithItsEvents) {
  Result r = Run({"say", "Grüße", "-o", "out.wav", "--events", "ev.jsonl", "--rate", "3", "--volume", "55", "--pitch",
                  "-2", "--engine", kFakeEngine});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  std::string wav = ReadFile(directory_ + "/out.wav");
  std::string audio = FakeAudio(u"Grüße");
  // 44 bytes of header come before the samples. The five letters give 5 * 2 samples of 2 bytes, 20
  // bytes in all.
  ASSERT_EQ(wav.size(), 44 + audio.size());
  EXPECT_EQ(wav.substr(0, 4), "RIFF");
  // In this header the sample rate is the 32-bit number at offset 24, and the size of the audio is
  // the one at offset 40.
  EXPECT_EQ(U32(wav, 24), 22050u);  // the engine's output format
  EXPECT_EQ(U32(wav, 40), audio.size());
  EXPECT_EQ(wav.substr(44), audio);
  // The file must hold exactly these events in this order. The sentence length is 5 because it
  // counts UTF-16 units; the same word takes 7 bytes in UTF-8.
  std::vector<std::string> expected = {
      Bookmark("class:" + EngineClassText()),
      Bookmark("voice:Varena (de)"),  // no token: the first voice of the build's voices folder
      Bookmark("path:"),
      Bookmark("settings:rate=3 volume=55 pitch=-2 language=1031"),
      "{\"event\":\"SPEI_SENTENCE_BOUNDARY\",\"offset\":0,\"wParam\":5,\"lParam\":0}",
  };
  EXPECT_EQ(Lines(directory_ + "/ev.jsonl"), expected);
}

TEST_F(Host, ChoosesTheProductsTokenOrTheNamedOne) {
  // Differs from the engine's class, so the class bookmark shows whether the class came from the
  // chosen token.
  const std::string otherClass = "{11111111-2222-3333-4444-555555555555}";
  AddToken("Anna", "Someone", EngineClassText());
  // The vendor is in capitals to show that case does not matter. Anna comes first but has another
  // vendor, so the default choice must pass over her.
  AddToken("Bernd", "TERVANE", otherClass);
  struct Case {
    std::vector<std::string> voice;
    std::string voiceMark, classMark;
  };
  const Case cases[] = {
      {{}, "voice:Bernd", "class:" + otherClass},  // the first whose vendor is ours
      {{"--voice", "anna"}, "voice:Anna", "class:" + EngineClassText()},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"say", "x", "-o", "out.wav", "--events", "ev.jsonl", "--engine", kFakeEngine};
    args.insert(args.end(), c.voice.begin(), c.voice.end());
    Result r = Run(args);
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> lines = Lines(directory_ + "/ev.jsonl");
    // The lines are indexed below, so a short event file has to end the test here.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], Bookmark(c.classMark));
    EXPECT_EQ(lines[1], Bookmark(c.voiceMark));
  }
}

TEST_F(Host, FontsDirectoryHoldsForOneRunOnly) {
  reg::Key user;
  ASSERT_EQ(user.Create(reg::Root::CurrentUser, "SOFTWARE\\Tervane\\Sonvel\\SAPI 5"), reg::kSuccess);
  ASSERT_EQ(user.SetString("EnginePath", "/users/own"), reg::kSuccess);
  // Taken after the user's own value is stored. The comparison after the run covers the whole
  // registry file, so a leftover key or a changed value would show.
  std::string before = ReadFile(FileOf("HKEY_CURRENT_USER"));
  std::filesystem::create_directory(directory_ + "/fonts");
  ASSERT_EQ(std::system((kFontTool + " build " + kTwoVoices + " -o " + directory_ + "/fonts/two.snv").c_str()), 0);
  Result r = Run({"say", "x", "-o", "out.wav", "--events", "ev.jsonl", "--fonts", "fonts", "--engine", kFakeEngine});
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::string> lines = Lines(directory_ + "/ev.jsonl");
  ASSERT_GE(lines.size(), 3u);
  // The engine reads the value while it speaks, so this shows --fonts in force during the run. The
  // relative argument arrives as an absolute path with links resolved.
  EXPECT_EQ(lines[2], Bookmark("path:" + std::filesystem::canonical(directory_ + "/fonts").string()));
  EXPECT_EQ(ReadFile(FileOf("HKEY_CURRENT_USER")), before);

  r = Run({"say", "x", "-o", "out.wav", "--fonts", "missing", "--engine", kFakeEngine});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "sonvel: --fonts missing: no such directory\n");
  // 6 + 120 + 1 + 120 = 247 characters, which is within the limit. The refusal therefore shows
  // that the full path is measured, with the test directory in front.
  std::string deep = "fonts/" + std::string(120, 'd') + "/" + std::string(120, 'e');
  std::filesystem::create_directories(directory_ + "/" + deep);
  r = Run({"say", "x", "-o", "out.wav", "--fonts", deep, "--engine", kFakeEngine});
  EXPECT_EQ(r.status, 1);
  // The message repeats the path as it was typed, not the longer absolute one.
  EXPECT_EQ(r.err, "sonvel: --fonts " + deep + ": the path is longer than 255 characters\n");
}

TEST_F(Host, StandardInputToStandardOutput) {
  Result r = Run({"say", "-", "-o", "-", "--engine", kFakeEngine}, "Hallo");
  ASSERT_EQ(r.status, 0) << r.err;
  std::string audio = FakeAudio(u"Hallo");
  // Standard output must hold the WAV file and nothing else, since a single extra byte would
  // change this size.
  ASSERT_EQ(r.out.size(), 44 + audio.size());
  // The RIFF size leaves out the first 8 bytes of the file: 44 + 20 bytes of audio give 36 + 20 =
  // 56.
  EXPECT_EQ(U32(r.out, 4), 36 + audio.size());
  EXPECT_EQ(U32(r.out, 40), audio.size());
  EXPECT_EQ(r.out.substr(44), audio);
}

// SSML reaches the engine as SAPI's fragments: the fake engine speaks the
// texts, places the bookmark and makes the silence (22050 Hz, 16 bits).
TEST_F(Host, SsmlBecomesTheFragmentsOfTheSpeakCall) {
  Result r = Run({"say", "--ssml", "<speak>ab<mark name=\"m\"/>c<break time=\"100ms\"/></speak>", "-o", "out.wav",
                  "--events", "ev.jsonl", "--engine", kFakeEngine});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // The texts give 8 and 4 bytes, and the break 2205 samples or 4410 bytes. The mark adds no
  // audio.
  EXPECT_EQ(ReadFile(directory_ + "/out.wav").substr(44), FakeAudio(u"ab") + FakeAudio(u"c") + std::string(4410, '\0'));
  std::vector<std::string> lines = Lines(directory_ + "/ev.jsonl");
  // Four opening bookmarks, two sentences and the mark; the break sends no event.
  ASSERT_EQ(lines.size(), 7u);
  // The last number is the position in the SSML source: "ab" follows the 7 characters of <speak>.
  // "c" is at 7 + 2 + 16 = 25, after the mark element.
  EXPECT_EQ(lines[4], "{\"event\":\"SPEI_SENTENCE_BOUNDARY\",\"offset\":0,\"wParam\":2,\"lParam\":7}");
  EXPECT_EQ(lines[5], "{\"event\":\"SPEI_TTS_BOOKMARK\",\"offset\":8,\"wParam\":1,\"lParam\":\"m\"}");
  EXPECT_EQ(lines[6], "{\"event\":\"SPEI_SENTENCE_BOUNDARY\",\"offset\":8,\"wParam\":1,\"lParam\":25}");

  // One engine speaks the whole text: another voice is not followed, and
  // the user is told so.
  r = Run({"say", "--ssml", "a<voice gender=\"female\">b</voice>", "-o", "out.wav", "--engine", kFakeEngine});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "sonvel: warning: the text asks for other voices; all of it is spoken with this one\n");
  // The change of voice splits the text into two sentences, and each is spoken with a full stop
  // added: "a." and "b." give 8 bytes each.
  EXPECT_EQ(ReadFile(directory_ + "/out.wav").substr(44), FakeAudio(u"a.") + FakeAudio(u"b."));
}

TEST_F(Host, APipeGetsTheWholeFileWithItsSizes) {
  // A pipe cannot be rewound to fill in the sizes afterwards, so they must be right when the
  // header goes out.
  std::string command = kHost + " say Hallo -o - --engine " + kFakeEngine + " | cat > " + directory_ + "/piped.wav";
  // The shell returns the status of cat, the last command in the pipe, so it is the checks on the
  // file that show whether the host did its work.
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::string wav = ReadFile(directory_ + "/piped.wav");
  std::string audio = FakeAudio(u"Hallo");
  ASSERT_EQ(wav.size(), 44 + audio.size());
  EXPECT_EQ(U32(wav, 4), 36 + audio.size());
  EXPECT_EQ(U32(wav, 40), audio.size());
  EXPECT_EQ(wav.substr(44), audio);
}

// Both ways of stopping a long speech go through the site's GetActions and
// leave a whole file with what was spoken until then.
TEST_F(Host, AbortsEndALongSpeechWithAWholeFile) {
  struct Case {
    const char* how;
    std::vector<std::string> extra;
    bool interrupt;
    int status;
  };
  // A timed abort is a normal end with status 0. An interrupt gives 130, the shell convention of
  // 128 plus the signal number 2.
  const Case cases[] = {
      {"--abort-after", {"--abort-after", "100"}, false, 0},
      {"Ctrl-C", {}, true, 130},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(directory_ + "/out.wav");  // the interrupt waits for new audio
    std::vector<std::string> args = {"say", "long text", "-o", "out.wav", "--engine", kFakeEngine};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    Result r = Run(args, "", c.interrupt);
    EXPECT_EQ(r.status, c.status) << c.how << ": " << r.err;
    std::string wav = ReadFile(directory_ + "/out.wav");
    // The whole speech is 440000 bytes over ten seconds.
    EXPECT_GT(wav.size(), 44u) << c.how;
    EXPECT_LT(wav.size(), 44u + 440000u) << c.how;
    // The header must give the size of the shortened audio, not that of the whole speech.
    EXPECT_EQ(U32(wav, 40), wav.size() - 44) << c.how;
  }
}

// No token is added here, so the voices come from the font file that the font tool builds into the
// directory given with --fonts.
TEST_F(Host, WithoutATokenTheCataloguesFirstVoiceSpeaks) {
  std::filesystem::create_directory(directory_ + "/fonts");
  ASSERT_EQ(std::system((kFontTool + " build " + kTwoVoices + " -o " + directory_ + "/fonts/two.snv").c_str()), 0);
  Result r = Run({"say", "x", "-o", "out.wav", "--events", "ev.jsonl", "--fonts", "fonts", "--engine", kFakeEngine});
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::string> lines = Lines(directory_ + "/ev.jsonl");
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[1], Bookmark("voice:Sonvel Anna"));
  // A catalogue voice without a token is also found by its exact name.
  r = Run({"say", "x", "-o", "out.wav", "--events", "ev.jsonl", "--fonts", "fonts", "--voice", "Sonvel Bernd",
           "--engine", kFakeEngine});
  ASSERT_EQ(r.status, 0) << r.err;
  lines = Lines(directory_ + "/ev.jsonl");
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[1], Bookmark("voice:Sonvel Bernd"));
  // Catalogue names must match exactly, unlike token names, where "anna" finds Anna.
  r = Run({"say", "x", "-o", "out.wav", "--fonts", "fonts", "--voice", "sonvel bernd", "--engine", kFakeEngine});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "sonvel: unknown voice sonvel bernd (see sonvel voices)\n");

  reg::Key user;
  ASSERT_EQ(user.Create(reg::Root::CurrentUser, "SOFTWARE\\Tervane\\Sonvel\\SAPI 5"), reg::kSuccess);
  // The voices run below has no --fonts, so the directory has to come from the user's registry
  // value.
  ASSERT_EQ(user.SetString("EnginePath", directory_ + "/fonts"), reg::kSuccess);
  r = Run({"voices", "--engine", kFakeEngine});
  ASSERT_EQ(r.status, 0) << r.err;
  size_t anna = r.out.find("  Sonvel Anna\t" + directory_ + "/fonts/two.snv");
  size_t bernd = r.out.find("  Sonvel Bernd\t");
  EXPECT_NE(anna, std::string::npos) << r.out;
  EXPECT_NE(bernd, std::string::npos) << r.out;
  // npos is the largest value, so a missing Bernd would pass this comparison; the two checks
  // before it rule that out.
  EXPECT_LT(anna, bernd);
}

TEST_F(Host, BadInputGivesOneLineAndStatusOne) {
  // The literal is split because a hex escape takes in all hex digits that follow, and the e would
  // become part of \xDF. The first byte that is not UTF-8 comes after "Gr", so counting from 0 it
  // is byte 2.
  WriteFile(directory_ + "/latin1.txt",
            "Gr\xFC\xDF"
            "e");
  // With one token present, the unknown name is refused although there is a voice to choose.
  AddToken("Anna", "Tervane", EngineClassText());
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{"say", "-f", "/nonexistent/text.txt"}, "sonvel: /nonexistent/text.txt: cannot be opened: no such file\n"},
      {{"say", "-f", "latin1.txt"}, "sonvel: latin1.txt: not UTF-8 text (byte 2)\n"},
      {{"say",
        "Gr\xFC\xDF"
        "e"},
       "sonvel: the text: not UTF-8 text (byte 2)\n"},
      {{"say", "x", "--voice", "Nobody"}, "sonvel: unknown voice Nobody (see sonvel voices)\n"},
      {{"say", "x", "-o", "/nonexistent/out.wav"},
       "sonvel: cannot write /nonexistent/out.wav: No such file or directory\n"},
      {{"say", "x", "--engine", "/nonexistent/engine.so"}, ""},
  };
  // Taken by copy, since the arguments are extended inside the loop.
  for (Case c : cases) {
    // Adds the fake engine unless the case names its own as third argument. The size is tested
    // first, so that args[2] exists.
    if (c.args.size() < 4 || c.args[2] != "--engine") c.args.insert(c.args.end(), {"--engine", kFakeEngine});
    Result r = Run(c.args);
    EXPECT_EQ(r.status, 1) << c.message;
    if (!c.message.empty()) {
      EXPECT_EQ(r.err, c.message);
    } else {
      // The empty message marks the engine that cannot be loaded. The rest of that text comes from
      // the system's loader, so the check covers the beginning and, through the position of the
      // first newline, that it is a single line.
      EXPECT_EQ(r.err.rfind("sonvel: cannot load the engine: ", 0), 0u) << r.err;
      EXPECT_EQ(r.err.find('\n'), r.err.size() - 1);
    }
  }
  Result r = Run({"say", "x", "--rate", "fast"});
  EXPECT_EQ(r.status, 1);
  // A usage error may print more after its first line, so just that line is compared.
  EXPECT_EQ(r.err.substr(0, r.err.find('\n')), "sonvel: bad number for --rate: 'fast' (expected -10..10)");
}

// Goes through the whole cycle: register writes the library path under the class key, a run
// without --engine loads the library from there, and unregister removes the key.
TEST_F(Host, RegistersTheEngineItFindsAgain) {
  Result r = Run({"register", "--engine", kFakeEngine});
  ASSERT_EQ(r.status, 0) << r.err;
  reg::Key server;
  ASSERT_EQ(server.Open(reg::Root::ClassesRoot, "CLSID\\" + EngineClassText() + "\\InprocServer32"), reg::kSuccess);
  std::string path;
  ASSERT_EQ(server.QueryString("", path), reg::kSuccess);
  // The stored path is absolute with links resolved, so it does not depend on the directory the
  // host was started in.
  EXPECT_EQ(path, std::filesystem::canonical(kFakeEngine).string());

  // Without --engine the registered library is the one loaded.
  r = Run({"say", "abc", "-o", "out.wav"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadFile(directory_ + "/out.wav").substr(44), FakeAudio(u"abc"));

  r = Run({"unregister", "--engine", kFakeEngine});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(server.Open(reg::Root::ClassesRoot, "CLSID\\" + EngineClassText()), reg::kFileNotFound);
}

TEST_F(Host, ADamagedRegistryIsNamedNotIgnored) {
  // The broken value is on the fourth line, counting the empty one, and the message must name the
  // file and that line.
  WriteFile(FileOf("HKEY_LOCAL_MACHINE"), "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE]\n\"x\"=broken\n");
  // Both commands read the registry, so both have to stop with status 1 instead of going on as if
  // it were empty.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"voices", "--engine", kFakeEngine},
                                               {"say", "x", "-o", "out.wav", "--engine", kFakeEngine}}) {
    Result r = Run(args);
    EXPECT_EQ(r.status, 1) << args[0];
    EXPECT_NE(r.err.find("HKEY_LOCAL_MACHINE.reg line 4"), std::string::npos) << r.err;
  }
}

// A token is enough for a voice to be listed, with its vendor after a tab.
TEST_F(Host, VoicesListsTheTokens) {
  AddToken("Anna", "Tervane", EngineClassText());
  Result r = Run({"voices"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("  Anna\tvendor Tervane"), std::string::npos) << r.out;
}

#ifdef SONVEL_REAL_ENGINE
// A fresh build: no registry; the engine built alongside finds the demo
// voice in the build's voices folder and the host takes the catalogue's
// first voice.
TEST_F(Host, TheBuiltEngineSpeaksOnAFreshBuild) {
  Result r = Run({"say", "Hallo Welt.", "--events", "ev.jsonl", "-o", "out.wav", "--trace", "trace.txt"});
  ASSERT_EQ(r.status, 0) << r.err;
  // One module's name in the trace shows that --trace reached the engine and produced output.
  EXPECT_NE(ReadFile(directory_ + "/trace.txt").find("MainBase"), std::string::npos);
  std::string wav = ReadFile(directory_ + "/out.wav");
  ASSERT_GE(wav.size(), 44u);
  EXPECT_EQ(wav.substr(0, 4), "RIFF");
  // 44100 and not the 22050 of the fake engine, so the audio is from the built one.
  EXPECT_EQ(U32(wav, 24), 44100u);
  EXPECT_EQ(U32(wav, 40), wav.size() - 44);
  std::vector<std::string> events = Lines(directory_ + "/ev.jsonl");
  ASSERT_FALSE(events.empty()) << r.err;
  // "Hallo Welt." has 11 characters, and the sentence starts at the beginning of the source.
  EXPECT_EQ(events[0], "{\"event\":\"SPEI_SENTENCE_BOUNDARY\",\"offset\":0,\"wParam\":11,\"lParam\":0}");
}

// The effect text goes in as the inline tag before the text: AudioFXBase
// takes it, and the events are still those of the text alone.
TEST_F(Host, AnEffectTextReachesTheEffectsForOneRun) {
  Result r = Run({"say", "Hallo Welt.", "--effect", "GA=1:$Vol=-6;", "--events", "ev.jsonl", "-o", "out.wav",
                  "--trace", "trace.txt"});
  ASSERT_EQ(r.status, 0) << r.err;
  // Which modules' dumps hold the record.
  std::string trace = ReadFile(directory_ + "/trace.txt");
  const std::string record = "AudioFX (Effect \"GA=1:$Vol=-6;\")";
  std::vector<std::string> holders;
  // Collects the module name for each place where the record occurs. Stepping on by one character
  // from the last hit finds the next one, and npos ends the loop.
  for (size_t at = trace.find(record); at != std::string::npos; at = trace.find(record, at + 1)) {
    // Searches back to the nearest header, a line that starts with "Engine". The 7 skips the
    // newline and that word, so the name is the rest of the line.
    size_t header = trace.rfind("\nEngine", at);
    ASSERT_NE(header, std::string::npos);
    holders.push_back(trace.substr(header + 7, trace.find('\n', header + 1) - header - 7));
  }
  // The two checks belong together: the record is in the dump of MSeg2AudioBase, so it did enter
  // the chain, and it is missing from that of AudioFXBase, which has used it up.
  EXPECT_NE(std::find(holders.begin(), holders.end(), "MSeg2AudioBase"), holders.end());
  EXPECT_EQ(std::find(holders.begin(), holders.end(), "AudioFXBase"), holders.end()) << "AudioFXBase takes it";
  std::vector<std::string> events = Lines(directory_ + "/ev.jsonl");
  ASSERT_FALSE(events.empty());
  // The same event as without an effect: the tag in front counts neither in the length nor in the
  // position.
  EXPECT_EQ(events[0], "{\"event\":\"SPEI_SENTENCE_BOUNDARY\",\"offset\":0,\"wParam\":11,\"lParam\":0}");
}

TEST_F(Host, RegistersAndUnregistersTheBuiltEngine) {
  // Without --engine and with nothing registered, the host takes the engine it was built with, as
  // the stored path shows.
  Result r = Run({"register"});
  ASSERT_EQ(r.status, 0) << r.err;
  reg::Key server;
  ASSERT_EQ(server.Open(reg::Root::ClassesRoot, "CLSID\\" + EngineClassText() + "\\InprocServer32"), reg::kSuccess);
  std::string path;
  ASSERT_EQ(server.QueryString("", path), reg::kSuccess);
  EXPECT_EQ(path, std::filesystem::canonical(SONVEL_REAL_ENGINE).string());
  r = Run({"unregister"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(server.Open(reg::Root::ClassesRoot, "CLSID\\" + EngineClassText()), reg::kFileNotFound);
}
#endif

}  // namespace
}  // namespace hosttest
