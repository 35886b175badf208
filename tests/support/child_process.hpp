#pragma once
// Several copies of the skyrace program at once, for the tests that play one match across
// processes: each child writes its standard output and error into its own file, can be waited
// for with a limit, killed as a crash would kill it, and read while it still runs.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace skyrace::test_support {

class ChildProcess {
  public:
    /// Starts `program` with `args`; its standard output goes to `outFile`, its standard error
    /// to `outFile` + ".err".
    ChildProcess(const std::string& program, const std::vector<std::string>& args,
                 std::string outFile)
        : out_(std::move(outFile)) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        const std::string err = out_ + ".err";
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        std::vector<std::string> all{program};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : all)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    /// A child still running when the test ends is killed, so no test leaves one behind.
    ~ChildProcess() {
        if (running()) {
            Kill();
            Wait(10.0);
        }
    }

    [[nodiscard]] bool started() const { return pid_ > 0; }
    [[nodiscard]] bool running() const { return pid_ > 0 && !exited_; }

    /// Waits up to `seconds`; the exit status, -1 when a signal ended it, -2 while it still runs.
    int Wait(double seconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (running()) {
            int status = 0;
            const pid_t r = waitpid(pid_, &status, WNOHANG);
            if (r == pid_) {
                exited_ = true;
                status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                break;
            }
            if (r < 0 || std::chrono::steady_clock::now() > end) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return exited_ ? status_ : -2;
    }
    /// Ends the child at once, without letting it say goodbye to its peers.
    void Kill() {
        if (running()) kill(pid_, SIGKILL);
    }

    /// What the child wrote to standard output so far.
    [[nodiscard]] std::string output() const { return Read(out_); }
    [[nodiscard]] std::string errors() const { return Read(out_ + ".err"); }
    /// Waits up to `seconds` for a line of standard output that starts with `prefix`; that line,
    /// or "" when none came (or the child ended without one).
    std::string AwaitLine(const std::string& prefix, double seconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        for (;;) {
            std::istringstream lines(output());
            for (std::string line; std::getline(lines, line);) {
                if (line.rfind(prefix, 0) == 0) return line;
            }
            if (!running() || std::chrono::steady_clock::now() > end) return "";
            Wait(0.0);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

  private:
    static std::string Read(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    std::string out_;
    pid_t pid_ = -1;
    bool exited_ = false;
    int status_ = -2;
};

}  // namespace skyrace::test_support
