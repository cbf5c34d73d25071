#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

// sd_sonvel in a process of its own, spoken to through pipes as
// speech-dispatcher does. Every read waits a bounded time, so that a
// module that stops answering fails the test instead of hanging it.

namespace sonvel::test {

class ModuleProcess {
 public:
  static constexpr int kWaitMs = 20000;

  ModuleProcess(const std::string& program, const std::string& config) {
    int toModule[2], fromModule[2];
    if (pipe(toModule) != 0 || pipe(fromModule) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(toModule[0], 0);
      dup2(fromModule[1], 1);
      close(toModule[1]);
      close(fromModule[0]);
      execl(program.c_str(), program.c_str(), config.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(toModule[0]);
    close(fromModule[1]);
    input_ = toModule[1];
    output_ = fromModule[0];
  }

  ~ModuleProcess() {
    if (input_ >= 0) close(input_);
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (output_ >= 0) close(output_);
  }

  bool Started() const { return pid_ > 0 && input_ >= 0; }

  void Send(const std::string& text) {
    for (size_t done = 0; done < text.size();) {
      ssize_t n = write(input_, text.data() + done, text.size() - done);
      if (n <= 0) return;
      done += static_cast<size_t>(n);
    }
  }

  // The next line without its line feed; "<timeout>" or "<closed>" when
  // none comes.
  std::string Line() {
    while (true) {
      size_t end = buffer_.find('\n');
      if (end != std::string::npos) {
        std::string line = buffer_.substr(0, end);
        buffer_.erase(0, end + 1);
        return line;
      }
      pollfd ready{output_, POLLIN, 0};
      if (poll(&ready, 1, kWaitMs) <= 0) return "<timeout>";
      char chunk[65536];
      ssize_t n = read(output_, chunk, sizeof chunk);
      if (n <= 0) return "<closed>";
      buffer_.append(chunk, static_cast<size_t>(n));
    }
  }

  // Lines up to and including the first that is one of the endings.
  std::vector<std::string> LinesUntil(const std::vector<std::string>& endings) {
    std::vector<std::string> lines;
    while (true) {
      std::string line = Line();
      lines.push_back(line);
      if (line == "<timeout>" || line == "<closed>") return lines;
      for (const std::string& ending : endings) {
        if (line == ending) return lines;
      }
    }
  }

  // The exit status after the module ends by itself; -1 when it does not.
  int ExitStatus() {
    for (int waited = 0; waited < kWaitMs; waited += 10) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        exited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      usleep(10000);
    }
    return -1;
  }

  void CloseInput() {
    close(input_);
    input_ = -1;
  }

 private:
  pid_t pid_ = -1;
  int input_ = -1;
  int output_ = -1;
  bool exited_ = false;
  std::string buffer_;
};

}  // namespace sonvel::test
