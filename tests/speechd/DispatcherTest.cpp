/*
 * Runs a real speech-dispatcher server with the module and drives it with spd-say as the client.
 * SetUp fills a temporary directory with configuration, points the environment at it, starts the
 * server and waits for its socket. The tests then start spd-say children and judge them by exit
 * status and by the marks they print. Child owns a process and the pipe with its output, and
 * TearDown ends the server before it restores the environment and deletes the directory.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

// A private speech-dispatcher with the module: its own HOME, XDG
// directories and socket, libao playing into its null driver. Two modules
// run sd_sonvel: "sonvel" with the engine, "sonvel-fake" with the fake
// engine, whose long text speaks ten seconds and whose bookmarks name its
// voice and settings. Every wait is bounded.

namespace {

namespace fs = std::filesystem;

const std::string kModule = SD_SONVEL;
const std::string kFakeEngine = SONVEL_FAKE_ENGINE;
constexpr int kWaitMs = 20000;

struct Ended {
  int status = -1;  // -1: still running when the wait ended
  std::string out;
};

// A child process with its output (spd-say reports marks on standard
// error) read through a pipe.
class Child {
 public:
  explicit Child(const std::vector<std::string>& args, bool keepOutput = true) {
    int out[2];
    if (pipe(out) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      int null = open("/dev/null", O_RDWR);
      // Standard input comes from /dev/null, so a child never waits on the terminal of the test
      // run.
      dup2(null, 0);
      dup2(keepOutput ? out[1] : null, 1);
      dup2(keepOutput ? out[1] : null, 2);
      close(out[0]);
      std::vector<char*> argv;
      for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
      argv.push_back(nullptr);
      execvp(argv[0], argv.data());
      // Reached only when execvp fails. _exit skips the exit handlers and stdio buffers inherited
      // from the test process; 127 is the shell's status for a command not found.
      _exit(127);
    }
    // While the parent holds a write end itself, reading would never see the end of the output.
    close(out[1]);
    output_ = out[0];
  }
  // A child not yet reaped is killed and waited for, so that it does not outlive the test; a
  // reaped pid may belong to another process by now, hence the check of ended_.
  ~Child() {
    if (pid_ > 0 && !ended_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (output_ >= 0) close(output_);
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  pid_t pid() const { return pid_; }

  // Reads output until the text appears or the wait ends; what was read.
  std::string ReadUntil(const std::string& text, int waitMs = kWaitMs) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    while (out_.find(text) == std::string::npos && std::chrono::steady_clock::now() < end) {
      if (!ReadSome(20)) break;
    }
    return out_;
  }

  // Waits for the end, reading all output; status -1 when it does not end.
  Ended Finish(int waitMs = kWaitMs) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    while (std::chrono::steady_clock::now() < end) {
      // Reading goes on during the wait because a child blocked on a full pipe would never exit.
      ReadSome(20);
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        ended_ = true;
        // Output written just before the exit can still sit in the pipe; with a wait of 0 ReadSome
        // gives false once it is empty.
        while (ReadSome(0)) {
        }
        // A child ended by a signal gives -1 as well.
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out_};
      }
    }
    return {-1, out_};
  }

  void Terminate() {
    if (pid_ <= 0 || ended_) return;
    kill(pid_, SIGTERM);
    if (Finish(5000).status == -1) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    ended_ = true;
  }

 private:
  // False at the end of the output.
  bool ReadSome(int waitMs) {
    pollfd ready{output_, POLLIN, 0};
    // A timed wait that passes without data gives true, meaning try again; with a wait of 0 it
    // gives false, which ends the draining loop in Finish.
    if (poll(&ready, 1, waitMs) <= 0) return waitMs > 0;
    char chunk[4096];
    ssize_t n = read(output_, chunk, sizeof chunk);
    if (n <= 0) return false;
    out_.append(chunk, static_cast<size_t>(n));
    return true;
  }

  pid_t pid_ = -1;
  int output_ = -1;
  bool ended_ = false;
  std::string out_;
};

class Dispatcher : public testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here skips the test body, but TearDown still runs, which is why it checks
    // server_ and directory_ before using them.
    if (!HasProgram("speech-dispatcher") || !HasProgram("spd-say")) {
      GTEST_FAIL() << "speech-dispatcher and spd-say are needed (make deps installs them)";
    }
    char pattern[] = "/tmp/sonvel-speechd-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    directory_ = pattern;
    std::string config = directory_ + "/home/.config/speech-dispatcher";
    fs::create_directories(config + "/modules");
    fs::create_directories(directory_ + "/run");
    fs::create_directories(directory_ + "/logs");
    fs::create_directories(directory_ + "/registry");
    // The XDG specification asks for a runtime directory that only its user can enter.
    chmod((directory_ + "/run").c_str(), 0700);
    Write(directory_ + "/home/.libao", "default_driver=null\n");
    Write(config + "/modules/sonvel.conf", "# the engine built alongside\n");
    Write(config + "/modules/sonvel-fake.conf", "SonvelEngine \"" + kFakeEngine + "\"\n");
    Write(config + "/speechd.conf", "LogLevel 3\nLogDir \"" + directory_ + "/logs\"\nAudioOutputMethod \"libao\"\n" +
                                        "AddModule \"sonvel\" \"" + kModule + "\" \"" + config +
                                        "/modules/sonvel.conf\"\n" + "AddModule \"sonvel-fake\" \"" + kModule +
                                        "\" \"" + config + "/modules/sonvel-fake.conf\"\nDefaultModule sonvel\n");
    socket_ = directory_ + "/run/speechd.sock";
    for (auto [name, value] : {std::pair<std::string, std::string>{"HOME", directory_ + "/home"},
                               {"XDG_CONFIG_HOME", directory_ + "/home/.config"},
                               {"XDG_RUNTIME_DIR", directory_ + "/run"},
                               {"SPEECHD_ADDRESS", "unix_socket:" + socket_},
                               {"SONVEL_REGISTRY", directory_ + "/registry"}}) {
      // The old value is copied before setenv can invalidate the pointer, and nullopt tells an
      // unset variable from an empty one.
      const char* old = std::getenv(name.c_str());
      saved_.push_back({name, old != nullptr ? std::optional<std::string>(old) : std::nullopt});
      setenv(name.c_str(), value.c_str(), 1);
    }
    // Started after the environment is set, since children inherit it. -s keeps the server in the
    // foreground, so the child's pid is the server's, and -t 0 turns off its exit when idle. Its
    // output is discarded, as nothing here would empty the pipe.
    server_ = std::make_unique<Child>(
        std::vector<std::string>{"speech-dispatcher", "-s", "-t", "0", "-C", config, "-S", socket_}, false);
    ASSERT_TRUE(WaitForSocket()) << "speech-dispatcher did not open " << socket_;
  }

  void TearDown() override {
    if (server_) server_->Terminate();
    server_.reset();
    for (const auto& [name, value] : saved_) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
    if (!directory_.empty()) fs::remove_all(directory_);
  }

  static bool HasProgram(const std::string& name) {
    return std::system(("command -v " + name + " > /dev/null 2>&1").c_str()) == 0;
  }

  static void Write(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

  bool WaitForSocket() {
    for (int waited = 0; waited < kWaitMs; waited += 20) {
      // The socket file appearing is taken as the sign that the server is ready; it is looked for
      // every 20 ms.
      if (fs::exists(socket_)) return true;
      usleep(20000);
    }
    return false;
  }

  static std::vector<std::string> Marks(const std::string& out) {
    std::vector<std::string> marks;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
      // The prefix has 14 characters and a quote closes the line: "reached mark 'eins'" has 19, so
      // substr(14, 4) gives eins.
      if (line.starts_with("reached mark '")) marks.push_back(line.substr(14, line.size() - 15));
    }
    return marks;
  }

  std::string directory_;
  std::string socket_;
  std::unique_ptr<Child> server_;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(Dispatcher, SpeaksGermanTextToTheEnd) {
  // With -w spd-say stays until the message has ended, so its exit marks the end of speech.
  Child say({"spd-say", "-w", "-o", "sonvel", "-l", "de", "Guten Tag, wie geht es Ihnen? Heute ist der 18. Dezember."});
  Ended run = say.Finish();
  EXPECT_EQ(run.status, 0) << run.out;
  // The fake engine's module would have reported its bookmarks.
  EXPECT_EQ(Marks(run.out), std::vector<std::string>{}) << run.out;
}

TEST_F(Dispatcher, SsmlMarksArriveInOrder) {
  Child say({"spd-say", "-w", "-x", "-o", "sonvel", "-l", "de",
             "<speak>Guten <mark name=\"eins\"/>Tag, <mark name=\"zwei\"/>wie geht es <break time=\"100ms\"/>"
             "<mark name=\"drei\"/>Ihnen?</speak>"});
  Ended run = say.Finish();
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(Marks(run.out), (std::vector<std::string>{"eins", "zwei", "drei"})) << run.out;
}

// The fake engine's long text lasts ten seconds; a STOP from another
// client ends it at once.
TEST_F(Dispatcher, StopInTheMiddleEndsTheMessage) {
  Child say({"spd-say", "-w", "-o", "sonvel-fake", "-l", "de", "-r", "30", "long text"});
  // Waiting for this mark makes sure the message has begun before the stop is sent. The rate of 30
  // arrives at the engine as 3.
  std::string started = say.ReadUntil("reached mark 'settings:");
  ASSERT_NE(started.find("reached mark 'settings:rate=3 volume=50 pitch=0 language=1031'"), std::string::npos)
      << started;
  Child stop({"spd-say", "-S"});
  EXPECT_EQ(stop.Finish().status, 0);
  // Shorter than the ten seconds of the full text, so that a message still being spoken runs into
  // the limit and gives -1.
  Ended run = say.Finish(9000);
  EXPECT_EQ(run.status, 0) << "still speaking after the stop: " << run.out;
  EXPECT_EQ(Marks(run.out).front(), "class:{C4BDB787-2324-47BC-92E0-D4693C4BE34F}");
}

}  // namespace
