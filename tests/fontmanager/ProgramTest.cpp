/*
 * Runs the font manager and the host as child processes and checks their exit status, output,
 * windows and the tokens they leave. Start forks a program with its output sent to numbered files,
 * Wait collects its status while GTK events are pumped, and RunToEnd joins the two and reads the
 * files back. A program meant to stay open is started with Start and entered in running_, so that
 * TearDown ends it.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/fontmanager/FontManagerFixture.h"
#include "tests/fontmanager/XvfbDisplay.h"

// Last: Xlib's macros (None, Bool, Status) would break the headers above.
#include <X11/Xlib.h>

namespace fontmanager {
namespace {

const std::string kFontManager = SONVEL_FONTMANAGER;
const std::string kHost = SONVEL_HOST;
const std::string kEngine = SONVEL_ENGINE;

// The programs themselves, in processes of their own, with the test's
// registry; the dialog on the test's display.
class ProgramTest : public FontManagerFixture {
 protected:
  void TearDown() override {
    // Ended and reaped before the fixture's own TearDown, so that no child of the list is still
    // running when that starts.
    for (pid_t child : running_) {
      kill(child, SIGTERM);
      waitpid(child, nullptr, 0);
    }
    FontManagerFixture::TearDown();
  }

  pid_t Start(const std::string& program, std::vector<std::string> args, bool withDisplay = true) {
    // By convention argv[0] is the program itself; callers pass just the real arguments.
    args.insert(args.begin(), program);
    // The number keeps the output of a program that is still running apart from that of the next
    // one started.
    std::string outPath = directory_ + "/out" + std::to_string(started_),
                errPath = directory_ + "/err" + std::to_string(started_);
    ++started_;
    pid_t child = fork();
    if (child == 0) {
      int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(out, 1);
      dup2(err, 2);
      // This changes the child's environment alone; the test process keeps DISPLAY for its own
      // connection and for later starts.
      if (!withDisplay) unsetenv("DISPLAY");
      std::vector<char*> argv;
      for (std::string& arg : args) argv.push_back(arg.data());
      argv.push_back(nullptr);
      execv(program.c_str(), argv.data());
      // Reached only when execv fails. _exit leaves out the exit handlers and buffered output that
      // fork copied from the test process.
      _exit(127);
    }
    // These name the files of the latest Start, so a second start hides those of the first.
    lastOut_ = outPath;
    lastErr_ = errPath;
    return child;
  }

  // The exit status, or -1 when the program is still running after a
  // generous while (then it is ended).
  int Wait(pid_t child) {
    int status = 0;
    // With WNOHANG waitpid returns 0 while the child runs, so the condition holds once the child
    // has been reaped.
    bool ended = PumpUntil([&] { return waitpid(child, &status, WNOHANG) == child; });
    if (!ended) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      return -1;
    }
    // A program ended by a signal has no exit status and gives -1 too.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  struct Run {
    int status;
    std::string out, err;
  };
  Run RunToEnd(const std::string& program, std::vector<std::string> args, bool withDisplay = true) {
    pid_t child = Start(program, std::move(args), withDisplay);
    int status = Wait(child);
    // Read after Wait, when the program has ended and its output is complete.
    return {status, ReadFile(lastOut_), ReadFile(lastErr_)};
  }

  int started_ = 0;
  std::string lastOut_, lastErr_;
  std::vector<pid_t> running_;
};

// The shown top-level windows titled "FontManager", as the X server has
// them (no window manager runs on the test display).
std::vector<Window> FontManagerWindows(Display* display) {
  std::vector<Window> found;
  Window root = 0, parent = 0, *children = nullptr;
  unsigned int count = 0;
  // This gives the direct children of the root window, which is where an application's windows
  // stay as long as no window manager puts them into frames.
  XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count);
  for (unsigned int i = 0; i < count; ++i) {
    char* name = nullptr;
    XWindowAttributes attributes;
    if (XFetchName(display, children[i], &name) != 0 && name != nullptr) {
      if (std::string(name) == "FontManager" && XGetWindowAttributes(display, children[i], &attributes) != 0 &&
          attributes.map_state == IsViewable) {
        found.push_back(children[i]);
      }
      XFree(name);
    }
  }
  // Xlib allocates the list and leaves it null when the root has no children.
  if (children != nullptr) XFree(children);
  return found;
}

TEST_F(ProgramTest, SecondStartBringsTheFirstToTheFrontAndEnds) {
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  pid_t first = Start(kFontManager, {});
  // Entered before the first ASSERT, so that a failure there still ends the program in TearDown.
  running_.push_back(first);
  ASSERT_TRUE(PumpUntil([&] { return FontManagerWindows(display).size() == 1; })) << ReadFile(lastErr_);
  Window shown = FontManagerWindows(display).front();
  // Takes the focus off the window, so that finding it there at the end is the work of the second
  // start. XSync makes sure the server has done this before that program runs.
  XSetInputFocus(display, PointerRoot, RevertToPointerRoot, CurrentTime);
  XSync(display, False);

  Run second = RunToEnd(kFontManager, {"/u"});
  EXPECT_EQ(second.status, 0) << second.err;
  // The same window id shows that the first window is still there and that no second one was
  // opened.
  EXPECT_EQ(FontManagerWindows(display), std::vector<Window>{shown});
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(display, &focus, &revert);
  EXPECT_EQ(focus, shown);
  XCloseDisplay(display);
}

TEST_F(ProgramTest, SilentRegistrationWithoutDisplayIsSeenByTheHost) {
  WriteFonts({{"Varena (de)", 0x00120000}, {"Sonvel Bernd", 0x00210000}});
  SetEnginePath(reg::Root::LocalMachine, fonts_);
  // The switch is given as /S here and as /s below; both must be taken.
  Run registered = RunToEnd(kFontManager, {"/S"}, false);
  EXPECT_EQ(registered.status, 0) << registered.err;
  EXPECT_EQ(registered.err, "");

  Run voices = RunToEnd(kHost, {"voices", "--engine", kEngine}, false);
  EXPECT_EQ(voices.status, 0) << voices.err;
  EXPECT_NE(voices.out.find("  Varena (de)\tvendor Tervane"), std::string::npos) << voices.out;
  EXPECT_EQ(voices.out.find("  Sonvel Bernd\tvendor"), std::string::npos) << voices.out;

  Run removed = RunToEnd(kFontManager, {"/s", "/u"}, false);
  EXPECT_EQ(removed.status, 0) << removed.err;
  EXPECT_TRUE(Tokens().empty());
}

TEST_F(ProgramTest, SilentRegistrationWithoutDataDirectoryFailsWithAMessage) {
  // No SetEnginePath comes before this run, so the registry names no font folder.
  Run run = RunToEnd(kFontManager, {"/s"}, false);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("fontmanager: no data directory"), std::string::npos) << run.err;
}

TEST_F(ProgramTest, DialogWithoutDisplayFailsWithAMessage) {
  // Without /s the program wants its dialog, and so a display, even when /u is given.
  Run run = RunToEnd(kFontManager, {"/u"}, false);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("fontmanager: cannot open the display"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace fontmanager
