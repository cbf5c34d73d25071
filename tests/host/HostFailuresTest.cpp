// The host as a user meets it when something is wrong: it never fails
// silently, damages nothing it was not asked to write, and leaves nothing of
// its own behind.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/host/HostFixture.h"

namespace hosttest {
namespace {

namespace fs = std::filesystem;

// U+FEFF in UTF-8, three bytes; put in front of a text to see whether the host counts it as a
// character.
const std::string kByteOrderMark = "\xEF\xBB\xBF";

// Run starts the host inside directory_, so the tests hand it relative names such as out.x, and
// messages are expected to repeat them in that form. PathOf gives the same file to the test's own
// process, which prepares and inspects it.
class HostFailures : public Host {
 protected:
  std::string PathOf(const std::string& name) const { return directory_ + "/" + name; }

  // Files a run made for itself and left behind: temporary outputs.
  std::vector<std::string> LeftBehind() const {
    // The mark is looked for anywhere in the name, so out.wav.partial- with any ending counts, the
    // form AudioArrived waits for. Subdirectories are not searched, which is why a separate TMPDIR
    // needs RunFolders.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory_)) {
      std::string name = entry.path().filename().string();
      if (name.find(".partial-") != std::string::npos) names.push_back(name);
    }
    return names;
  }

  // Unlike LeftBehind this filters nothing: the directory is made empty before the runs, so
  // whatever stands in it afterwards came from the host.
  std::vector<std::string> RunFolders(const std::string& temporary) const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(temporary))
      names.push_back(entry.path().filename().string());
    return names;
  }

  // The extra arguments follow the fixed ones: Say({"-o", "a.wav"}) becomes say x --engine, the
  // engine's path, -o a.wav. Run puts the host's own path in front.
  std::vector<std::string> Say(std::vector<std::string> extra) {
    std::vector<std::string> args = {"say", "x", "--engine", kFakeEngine};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
  }
};

// What stands at the path an output is written to, made before the run.
enum class Target { Missing, Regular, Link, DanglingLink, LinkToDevice, Folder, NamedPipe };

struct TargetCase {
  const char* what;
  Target target;
  // True when the run must end with status 0 and its output in place; problem is then not looked
  // at.
  bool written;
  const char* problem;  // the end of the message when refused
};

const TargetCase kTargetCases[] = {
    {"a new file", Target::Missing, true, ""},
    {"a regular file, replaced with its permissions", Target::Regular, true, ""},
    {"a symbolic link, written through", Target::Link, true, ""},
    {"a dangling symbolic link, its target made", Target::DanglingLink, true, ""},
    {"a link to a device", Target::LinkToDevice, false, ": it is a device, not a file (write to standard output instead)\n"},
    {"a directory", Target::Folder, false, ": it is a directory\n"},
    {"a named pipe", Target::NamedPipe, false, ": it is a named pipe, not a file (write to standard output instead)\n"},
};

// Every output of the host (-o, --events, --trace) replaces only a regular
// file or makes a new one; a link is written through and stays a link.
TEST_F(HostFailures, OutputsReplaceOnlyRegularFiles) {
  // Three options times seven targets make 21 runs, all in one directory, so each case has to
  // clear away what the one before it made.
  for (const char* option : {"-o", "--events", "--trace"}) {
    for (const TargetCase& c : kTargetCases) {
      std::string out = PathOf("out.x"), real = PathOf("real.x");
      // remove_all also takes a folder and does not follow a symbolic link: it removes the link
      // itself. The target real.x therefore needs a removal of its own, and without it the
      // dangling link would find a file.
      fs::remove_all(out);
      fs::remove_all(real);
      switch (c.target) {
        case Target::Missing: break;
        case Target::Regular:
          WriteFile(out, "old");
          // chmod sets the mode whatever the umask is. 0640 differs from the 0644 a new file gets
          // under the common umask 022, so a replacement that forgot to carry the permissions over
          // would show below.
          ASSERT_EQ(chmod(out.c_str(), 0640), 0);
          break;
        case Target::Link:
          WriteFile(real, "old");
          fs::create_symlink(real, out);
          break;
        // A relative target is resolved from the directory the link lies in, so this names the
        // same real.x as the absolute link above, but nothing exists there yet.
        case Target::DanglingLink: fs::create_symlink("real.x", out); break;
        case Target::LinkToDevice: fs::create_symlink("/dev/null", out); break;
        case Target::Folder: fs::create_directory(out); break;
        // Nothing reads this pipe. A host that simply opened it for writing would wait for a
        // reader instead of refusing, so the kind of target has to be found out before the open.
        case Target::NamedPipe: ASSERT_EQ(mkfifo(out.c_str(), 0600), 0); break;
      }
      std::vector<std::string> args = {option, "out.x"};
      // When events or trace go to out.x, the audio gets a path that can be written. A refused run
      // then has a second output whose absence can be checked.
      if (std::string(option) != "-o") args.insert(args.end(), {"-o", "a.wav"});
      // Audio from an earlier successful case would otherwise be taken for the output of this run.
      fs::remove(PathOf("a.wav"));
      Result r = Run(Say(args));
      std::string label = std::string(option) + " to " + c.what;
      if (!c.written) {
        EXPECT_EQ(r.status, 1) << label;
        // The whole of the error output is compared, so a further line would fail too. For a
        // folder it reads "sonvel: cannot write out.x: it is a directory".
        EXPECT_EQ(r.err, "sonvel: cannot write out.x" + std::string(c.problem)) << label;
        EXPECT_FALSE(fs::exists(PathOf("a.wav"))) << label << ": a failed run left its audio";
        // is_symlink looks at the link itself, not at the device behind it: the refusal must not
        // have put a file in the link's place.
        if (c.target == Target::LinkToDevice) {
          EXPECT_TRUE(fs::is_symlink(out)) << label;
        }
        if (c.target == Target::NamedPipe) {
          EXPECT_TRUE(fs::is_fifo(out)) << label;
        }
        continue;
      }
      ASSERT_EQ(r.status, 0) << label << ": " << r.err;
      // Through a link the bytes land in real.x, made or replaced there; otherwise they are in
      // out.x itself.
      std::string written = c.target == Target::Link || c.target == Target::DanglingLink ? real : out;
      EXPECT_TRUE(fs::is_regular_file(written)) << label;
      EXPECT_NE(ReadFile(written), "old") << label;
      if (c.target == Target::Link || c.target == Target::DanglingLink) {
        EXPECT_TRUE(fs::is_symlink(out)) << label;
      }
      if (c.target == Target::Regular) {
        // The mask perms::all is 0777, so only the nine permission bits count; the three expected
        // ones add up to 0400 + 0200 + 0040 = 0640, the mode set before the run.
        EXPECT_EQ(fs::status(out).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read)
            << label;
      }
      EXPECT_EQ(LeftBehind(), std::vector<std::string>{}) << label;
    }
  }
}

// A run that fails keeps none of its outputs, and leaves a file that was
// there as it was.
TEST_F(HostFailures, AFailedRunLeavesNoOutputOfItsOwn) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    const char* message;
  };
  // The last two cases also name an events file that could be written. They catch a host that
  // creates its first outputs and then fails on a later argument without taking them back.
  const Case cases[] = {
      {"events file in a missing directory", {"-o", "a.wav", "--events", "/missing/e.jsonl"},
       "sonvel: cannot write /missing/e.jsonl: No such file or directory\n"},
      {"trace file in a missing directory", {"-o", "a.wav", "--events", "e.jsonl", "--trace", "/missing/t.txt"},
       "sonvel: cannot write /missing/t.txt: No such file or directory\n"},
      {"unknown voice", {"-o", "a.wav", "--events", "e.jsonl", "--voice", "Nobody"},
       "sonvel: unknown voice Nobody (see sonvel voices)\n"},
  };
  // Each failure is met twice, with no a.wav and with an older one, because removing a new output
  // and sparing an old file are different duties.
  for (bool existed : {false, true}) {
    for (const Case& c : cases) {
      fs::remove(PathOf("a.wav"));
      fs::remove(PathOf("e.jsonl"));
      if (existed) WriteFile(PathOf("a.wav"), "earlier audio");
      Result r = Run(Say(c.args));
      EXPECT_EQ(r.status, 1) << c.what;
      EXPECT_EQ(r.err, c.message) << c.what;
      // One comparison covers both rounds: without an earlier file none may appear, and with one
      // it must still be there.
      EXPECT_EQ(fs::exists(PathOf("a.wav")), existed) << c.what;
      if (existed) {
        // Existence alone would not show a file that was emptied or partly overwritten, so the
        // bytes are compared as well.
        EXPECT_EQ(ReadFile(PathOf("a.wav")), "earlier audio") << c.what;
      }
      EXPECT_FALSE(fs::exists(PathOf("e.jsonl"))) << c.what;
      EXPECT_EQ(LeftBehind(), std::vector<std::string>{}) << c.what;
    }
  }
}

// SIGTERM and SIGHUP stop a run as Ctrl-C does: what was spoken is kept as a
// whole file, the temporary registry goes, and the user's own stop is no
// failure of the engine. A second request ends the run at once with nothing.
TEST_F(HostFailures, StopRequestsEndTheRunWithAWholeFileOrNone) {
  MakeFontsFolder();
  // TMPDIR is pointed at a directory of the test's own, so that what the host creates there can be
  // listed after the run without meeting other programs' files.
  std::string temporary = PathOf("tmp");
  fs::create_directory(temporary);
  struct Case {
    const char* what;
    std::vector<int> signals;
    // SIGHUP is 1, SIGINT 2 and SIGTERM 15, hence 129, 130 and 143. A case lists several values
    // when more than one signal may win.
    std::vector<int> statuses;  // 128 + the signal that ended the run
    bool kept;
  };
  // Of two signals pending at once the system may deliver either first.
  const Case cases[] = {
      {"Ctrl-C", {SIGINT}, {130}, true},
      {"SIGTERM", {SIGTERM}, {143}, true},
      {"SIGHUP", {SIGHUP}, {129}, true},
      {"SIGTERM, then Ctrl-C at once", {SIGTERM, SIGINT}, {130, 143}, false},
  };
  for (const Case& c : cases) {
    // A file kept by the case before would make the last case, which expects none, fail.
    fs::remove(PathOf("out.wav"));
    tooltest::Run run;
    run.args = {"say", "long text", "-o", "out.wav", "--fonts", "fonts", "--engine", kFakeEngine};
    run.environment = {{"TMPDIR", temporary}};
    // The first signal waits until the partial file is longer than 44 bytes, that is, until sound
    // follows the header. A signal sent earlier could find nothing spoken, and no file to keep.
    run.signals.push_back({c.signals[0], [this] { return AudioArrived(); }});
    // Further signals carry no condition of their own, which makes the second request follow while
    // the first is still being handled.
    for (size_t i = 1; i < c.signals.size(); ++i) run.signals.push_back({c.signals[i], nullptr});
    Result r = Run(run);
    EXPECT_NE(std::find(c.statuses.begin(), c.statuses.end(), r.status), c.statuses.end())
        << c.what << ": status " << r.status << ", " << r.err;
    EXPECT_EQ(r.err, "") << c.what;
    EXPECT_EQ(fs::exists(PathOf("out.wav")), c.kept) << c.what;
    if (c.kept) {
      std::string wav = ReadFile(PathOf("out.wav"));
      // 44 bytes are the WAV header, so a longer file holds sound. ASSERT stops here because U32
      // below reads bytes 40 to 43 without checking the length.
      ASSERT_GT(wav.size(), 44u) << c.what;
      EXPECT_LT(wav.size(), 44u + 440000u) << c.what;
      // Bytes 40 to 43 hold the length of the sound data, lowest byte first. A file of 1044 bytes
      // must say 1000 there, so the header has to be completed even when the run is stopped early.
      EXPECT_EQ(U32(wav, 40), wav.size() - 44) << c.what;
    }
    EXPECT_EQ(LeftBehind(), std::vector<std::string>{}) << c.what;
    EXPECT_EQ(RunFolders(temporary), std::vector<std::string>{}) << c.what;
  }
}

// The trace path can come from the option or from the environment, and both must fail alike: same
// message, same status, and no audio although out.wav itself could be written.
TEST_F(HostFailures, ATraceThatCannotBeWrittenFailsTheRun) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::optional<std::string> environment;
  };
  const Case cases[] = {
      {"--trace", {"--trace", "/missing/t.txt"}, std::nullopt},
      {"SONVEL_TRACE", {}, "/missing/t.txt"},
  };
  for (const Case& c : cases) {
    tooltest::Run run;
    run.args = Say(c.args);
    run.args.insert(run.args.end(), {"-o", "out.wav"});
    run.environment = {{"SONVEL_TRACE", c.environment}};
    Result r = Run(run);
    EXPECT_EQ(r.status, 1) << c.what;
    EXPECT_EQ(r.err, "sonvel: cannot write /missing/t.txt: No such file or directory\n") << c.what;
    EXPECT_FALSE(fs::exists(PathOf("out.wav"))) << c.what;
  }
  // A path that can be written: the environment's trace is made as --trace's.
  tooltest::Run run;
  run.args = Say({"-o", "out.wav"});
  // The relative name is resolved in the host's working directory, so the file is expected in the
  // test's directory.
  run.environment = {{"SONVEL_TRACE", "t.txt"}};
  Result r = Run(run);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::is_regular_file(PathOf("t.txt")));
}

// Without a voice the engine could speak with, the run says so; damaged
// font files are named and passed over.
TEST_F(HostFailures, NoUsableVoiceIsAnErrorThatSaysWhy) {
  fs::create_directory(PathOf("empty"));
  fs::create_directory(PathOf("damaged"));
  WriteFile(PathOf("damaged/bad.snv"), "SNV\n not a font at all, though long enough");
  // The host runs with the test's registry, so this key reaches it. It matters to the case without
  // --fonts; the other two expect messages about the folder they name although EnginePath is set.
  reg::Key user;
  ASSERT_EQ(user.Create(reg::Root::CurrentUser, "SOFTWARE\\Tervane\\Sonvel\\SAPI 5"), reg::kSuccess);
  ASSERT_EQ(user.SetString("EnginePath", "/nonexistent/voices"), reg::kSuccess);
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string err;
  };
  // The expected messages hold resolved paths, which differ from PathOf when a symbolic link lies
  // on the way. canonical needs an existing path, so the directories are made first.
  const std::string damaged = fs::canonical(PathOf("damaged")).string();
  const Case cases[] = {
      {"an empty fonts directory", {"--fonts", "empty"},
       "sonvel: no voice found in " + fs::canonical(PathOf("empty")).string() + "\n"},
      {"only a damaged font", {"--fonts", "damaged"},
       "sonvel: warning: skipped " + damaged + "/bad.snv: not a speech font, or damaged\nsonvel: no voice found in " +
           damaged + "\n"},
      {"EnginePath naming a missing directory", {},
       "sonvel: no voice found: the data directory /nonexistent/voices does not exist\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = Say(c.args);
    // Two writable outputs are asked for, so the checks below also show that a run without a voice
    // leaves neither audio nor events.
    args.insert(args.end(), {"-o", "out.wav", "--events", "ev.jsonl"});
    Result r = Run(args);
    EXPECT_EQ(r.status, 1) << c.what;
    EXPECT_EQ(r.err, c.err) << c.what;
    EXPECT_FALSE(fs::exists(PathOf("out.wav"))) << c.what;
    EXPECT_FALSE(fs::exists(PathOf("ev.jsonl"))) << c.what;
  }
  // Beside a good font the damaged one is named, and the good one speaks.
  MakeFontsFolder("damaged");
  // The folder now holds bad.snv beside two.snv; making it a second time does no harm, since
  // create_directory accepts an existing directory. The warning still goes to standard error, but
  // the status is 0.
  Result r = Run(Say({"--fonts", "damaged", "-o", "out.wav"}));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "sonvel: warning: skipped " + damaged + "/bad.snv: not a speech font, or damaged\n");
}

TEST_F(HostFailures, TextFromAFileIsAFileAndItsByteOrderMarkNoCharacter) {
  fs::create_directory(PathOf("texts"));
  Result r = Run({"say", "-f", "texts", "-o", "out.wav", "--engine", kFakeEngine});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "sonvel: texts: cannot be opened: it is a directory\n");
  EXPECT_FALSE(fs::exists(PathOf("out.wav")));

  // The file has eight bytes, three of the mark and five of the word.
  WriteFile(PathOf("bom.txt"), kByteOrderMark + "Hallo");
  r = Run({"say", "-f", "bom.txt", "-o", "out.wav", "--events", "ev.jsonl", "--engine", kFakeEngine});
  ASSERT_EQ(r.status, 0) << r.err;
  // After the 44 header bytes the fake engine gives four bytes a character, 20 for Hallo. A mark
  // passed on as text would put four more in front.
  EXPECT_EQ(ReadFile(PathOf("out.wav")).substr(44), FakeAudio(u"Hallo"));
  std::vector<std::string> events = Lines(PathOf("ev.jsonl"));
  // back() on an empty vector is undefined, so the test has to stop here if no event was written.
  ASSERT_FALSE(events.empty());
  // The sentence has length 5 and starts at position 0; a mark counted as a character would shift
  // one of the two.
  EXPECT_EQ(events.back(), "{\"event\":\"SPEI_SENTENCE_BOUNDARY\",\"offset\":0,\"wParam\":5,\"lParam\":0}");
}

// A damaged registry file is named, whichever root it holds, and left as it is.
TEST_F(HostFailures, DamagedRegistryFilesAreNamedAndKept) {
  MakeFontsFolder();
  const std::vector<std::vector<std::string>> commands = {
      {"voices", "--engine", kFakeEngine},
      {"say", "x", "-o", "out.wav", "--engine", kFakeEngine},
      {"say", "x", "-o", "out.wav", "--fonts", "fonts", "--engine", kFakeEngine},
      {"register", "--engine", kFakeEngine},
  };
  for (const char* root : {"HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE"}) {
    for (const std::vector<std::string>& args : commands) {
      // Both files go before each run, so that just the root under test is damaged and nothing
      // from an earlier command or root is read.
      fs::remove(FileOf("HKEY_CURRENT_USER"));
      fs::remove(FileOf("HKEY_LOCAL_MACHINE"));
      const std::string damage = "REGEDIT4\n\n[" + std::string(root) + "\\SOFTWARE]\n\"x\"=broken\n";
      WriteFile(FileOf(root), damage);
      Result r = Run(args);
      bool fonts = std::find(args.begin(), args.end(), "--fonts") != args.end();
      std::string label = std::string(root) + ", " + args[0] + (fonts ? " --fonts" : "");
      EXPECT_EQ(r.status, 1) << label;
      EXPECT_NE(r.err.find(FileOf(root) + " line 4"), std::string::npos) << label << ": " << r.err;
      // Even register, which has to write to the registry, must not replace a file it could not
      // read.
      EXPECT_EQ(ReadFile(FileOf(root)), damage) << label;
      EXPECT_FALSE(fs::exists(PathOf("out.wav"))) << label;
    }
  }
}

TEST_F(HostFailures, AFailedRegistrationSaysWhatFailedAndWhy) {
  // A regular file cannot have entries beneath it, so in-the-way/registry cannot be made, whatever
  // the permissions.
  WriteFile(PathOf("in-the-way"), "a file where the registry's directory would be");
  struct Case {
    const char* what;
    std::string registry;
    // The code in it is 0x80070000 plus the Win32 error: 2 for not found, 5 for access denied.
    std::string why;
  };
  // Linux lets no one make directories at the top of /sys, root included, so the second case also
  // holds where tests run as root.
  const Case cases[] = {
      {"a file in the way", PathOf("in-the-way/registry"),
       "not found (0x80070002): the registry directory cannot be made: " + PathOf("in-the-way/registry")},
      {"a directory that may not be made", "/sys/sonvel-test-registry",
       "access denied (0x80070005): the registry files cannot be written in /sys/sonvel-test-registry"},
  };
  // The path is resolved before it is passed, so the message matches whether the host repeats its
  // argument or resolves it again.
  std::string library = fs::canonical(kFakeEngine).string();
  for (const Case& c : cases) {
    tooltest::Run run;
    run.args = {"register", "--engine", library};
    run.environment = {{"SONVEL_REGISTRY", c.registry}};
    Result r = Run(run);
    EXPECT_EQ(r.status, 1) << c.what;
    EXPECT_EQ(r.err, "sonvel: registration of " + library + " failed: " + c.why + "\n") << c.what;
  }
}

TEST_F(HostFailures, WriteErrorsOnStandardOutputAreReported) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    const char* message;
  };
  const Case cases[] = {
      {"voices", {"voices", "--engine", kFakeEngine}, "sonvel: standard output: No space left on device\n"},
      {"say -o -", {"say", "Hallo", "-o", "-", "--engine", kFakeEngine}, "sonvel: cannot write standard output\n"},
  };
  for (const Case& c : cases) {
    tooltest::Run run;
    run.args = c.args;
    // /dev/full opens like any file, but each write to it fails with ENOSPC. With buffered output
    // that may not show until the flush, so the host has to check the stream at its end too.
    run.standardOutput = "/dev/full";
    Result r = Run(run);
    EXPECT_EQ(r.status, 1) << c.what;
    EXPECT_EQ(r.err, c.message) << c.what;
  }
}

#ifdef SONVEL_REAL_ENGINE
// The engine's own trace names a font file it passes over.
TEST_F(HostFailures, TheTraceNamesASkippedFontFile) {
  MakeFontsFolder();
  WriteFile(PathOf("fonts/bad.snv"), "SNV\n not a font at all, though long enough");
  // No --engine is given, so the host uses its default engine. The folder holds a good font beside
  // the bad one, which is why the run still succeeds.
  Result r = Run({"say", "Hallo.", "--fonts", "fonts", "-o", "out.wav", "--trace", "trace.txt"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::string bad = fs::canonical(PathOf("fonts")).string() + "/bad.snv";
  EXPECT_NE(ReadFile(PathOf("trace.txt")).find("font " + bad + " skipped: damaged or holds no component"),
            std::string::npos);
}
#endif

}  // namespace
}  // namespace hosttest
