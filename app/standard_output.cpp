/*
 * Bytes sent to std::cout collect in pending_ and leave through Flush, which writes them to
 * descriptor 1 until all are out or a write fails. The first failure stays in error_ for the life
 * of the object: later output is refused, and Finish turns it into a message and a failing status.
 * Finish must be called before destruction, since the destructor flushes but reports nothing.
 */
#include "app/standard_output.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>

namespace skyrace::app {

namespace {

// As much as one write takes at a time when the output is not a terminal.
constexpr std::size_t kBufferSize = 8192;

}  // namespace

StandardOutput::StandardOutput() {
    if (::fcntl(STDOUT_FILENO, F_GETFD) == -1 && errno == EBADF) {
        closed_ = true;
        const int fd = ::open("/dev/null", O_WRONLY);
        // open() takes the lowest free descriptor, so with descriptor 0 open it returns 1 itself
        // and nothing needs copying.
        if (fd >= 0 && fd != STDOUT_FILENO) {
            ::dup2(fd, STDOUT_FILENO);
            ::close(fd);
        }
    }
    lineBuffered_ = !closed_ && ::isatty(STDOUT_FILENO) == 1;
    pending_.reserve(kBufferSize);
    previous_ = std::cout.rdbuf(this);
}

StandardOutput::~StandardOutput() {
    Flush();
    std::cout.rdbuf(previous_);
}

int StandardOutput::Finish(int status) {
    std::cout.flush();
    if (Flush()) return status;
    std::cerr << "skyrace: cannot write output: " << std::strerror(error_) << '\n';
    return status == 0 ? 1 : status;
}

StandardOutput::int_type StandardOutput::overflow(int_type c) {
    if (traits_type::eq_int_type(c, traits_type::eof())) {
        return sync() == 0 ? traits_type::not_eof(c) : traits_type::eof();
    }
    const char byte = traits_type::to_char_type(c);
    return xsputn(&byte, 1) == 1 ? c : traits_type::eof();
}

std::streamsize StandardOutput::xsputn(const char* s, std::streamsize n) {
    if (error_ != 0) return 0;  // the stream goes bad: nothing more is formatted in vain
    pending_.append(s, static_cast<std::size_t>(n));
    const bool line = lineBuffered_ && std::memchr(s, '\n', static_cast<std::size_t>(n));
    if ((line || pending_.size() >= kBufferSize) && !Flush()) return 0;
    return n;
}

int StandardOutput::sync() {
    return Flush() ? 0 : -1;
}

bool StandardOutput::Flush() {
    // /dev/null would accept these bytes, so the failure is set by hand.
    if (error_ == 0 && closed_ && !pending_.empty()) error_ = EBADF;
    std::size_t done = 0;
    while (error_ == 0 && done < pending_.size()) {
        const ssize_t n = ::write(STDOUT_FILENO, pending_.data() + done, pending_.size() - done);
        // A signal interrupted the write before any byte went out, so it is tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error_ = n < 0 ? errno : EIO;
        } else {
            done += static_cast<std::size_t>(n);
        }
    }
    pending_.clear();
    return error_ == 0;
}

}  // namespace skyrace::app
