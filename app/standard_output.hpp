#pragma once
// Standard output of every mode. The program's std::cout writes through this buffer straight to
// file descriptor 1, and the buffer keeps the first write error with its reason: a mode whose
// output could not be written (a full disk, /dev/full, a closed standard output) then ends with
// `skyrace: cannot write output: <reason>` and status 1 instead of reporting success.
#include <streambuf>
#include <string>

namespace skyrace::app {

class StandardOutput final : public std::streambuf {
  public:
    /// Becomes std::cout's buffer until destroyed. A closed standard output is held open on
    /// /dev/null, so that no file the program opens lands on it, and counts as an error as soon
    /// as something is written.
    StandardOutput();
    ~StandardOutput() override;
    StandardOutput(const StandardOutput&) = delete;
    StandardOutput& operator=(const StandardOutput&) = delete;

    /// Writes what is left; returns `status` when everything was written. Otherwise prints the
    /// message on standard error and returns 1 (or `status`, when the mode already failed).
    [[nodiscard]] int Finish(int status);

  protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;
    int sync() override;

  private:
    /// Writes the pending bytes; false once any write has failed (the pending bytes are dropped).
    bool Flush();

    std::string pending_;
    bool lineBuffered_ = false;  // a terminal sees each line at once, as with C's stdout
    bool closed_ = false;        // standard output was closed when the program started
    int error_ = 0;              // errno of the first failed write, 0 while none failed
    std::streambuf* previous_ = nullptr;
};

}  // namespace skyrace::app
