#pragma once
// The debug log: two levels, error and info, written to one replaceable sink. By default lines go
// to stderr; the app installs a richer sink at start, tests install a capturing one. This header
// pulls in no logging or formatting library, so every layer, the match core included, may use it.
//
//   LogError("stored value out of range");
//   LogInfo("Next Time To Show {}", when);      // each "{}" takes the next argument
#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace skyrace::platform {

enum class LogLevel : std::uint8_t { Error, Info };

[[nodiscard]] std::string_view LevelName(LogLevel level);

/// Where log lines go. Write receives one whole line without a trailing newline. Writes are
/// serialised by the log, so a sink needs no lock of its own, but it must not log itself.
class LogSink {
  public:
    virtual ~LogSink() = default;
    virtual void Write(LogLevel level, std::string_view message) = 0;
};

/// The default sink: "[error] text" or "[info] text" on stderr, one write per line so lines of
/// several processes sharing a terminal do not interleave mid-line.
class StderrLogSink final : public LogSink {
  public:
    void Write(LogLevel level, std::string_view message) override;
};

/// Installs `sink` (nullptr: the default stderr sink) and returns the one it replaces (nullptr
/// when that was the default). The caller keeps the sink alive while it is installed.
LogSink* SetLogSink(LogSink* sink);

/// Installs a sink for its own lifetime and puts the previous one back when destroyed. Scopes
/// must end in the reverse order of their creation.
class ScopedLogSink {
  public:
    explicit ScopedLogSink(LogSink& sink) : previous_(SetLogSink(&sink)) {}
    ~ScopedLogSink() { SetLogSink(previous_); }
    ScopedLogSink(const ScopedLogSink&) = delete;
    ScopedLogSink& operator=(const ScopedLogSink&) = delete;

  private:
    LogSink* previous_;
};

/// A sink for tests: keeps every line and is the installed sink from its construction to its
/// destruction, so a test that creates one sees everything logged meanwhile.
class CapturingLogSink final : public LogSink {
  public:
    struct Line {
        LogLevel level;
        std::string text;
    };

    CapturingLogSink() : scope_(*this) {}
    void Write(LogLevel level, std::string_view message) override;

    [[nodiscard]] const std::vector<Line>& lines() const { return lines_; }
    /// Lines of one level.
    [[nodiscard]] int Count(LogLevel level) const;
    /// True when a line of `level` contains `fragment`.
    [[nodiscard]] bool Contains(LogLevel level, std::string_view fragment) const;
    void Clear() { lines_.clear(); }

  private:
    std::vector<Line> lines_;
    ScopedLogSink scope_;
};

/// One argument of a formatted log line. It refers to text arguments without copying them, so
/// it lives only for the call that formats it.
class LogArg {
  public:
    template <std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char>)
        LogArg(T value) {  // NOLINT(google-explicit-constructor): arguments convert implicitly
        if constexpr (std::signed_integral<T>) {
            kind_ = Kind::Signed;
            signed_ = value;
        } else {
            kind_ = Kind::Unsigned;
            unsigned_ = value;
        }
    }
    LogArg(bool value) : kind_(Kind::Bool), bool_(value) {}                            // NOLINT
    LogArg(char value) : kind_(Kind::Char), char_(value) {}                            // NOLINT
    LogArg(float value) : kind_(Kind::Float), float_(value) {}                         // NOLINT
    LogArg(double value) : kind_(Kind::Double), double_(value) {}                      // NOLINT
    LogArg(std::string_view value) : kind_(Kind::Text), text_(value) {}                // NOLINT
    LogArg(const std::string& value) : kind_(Kind::Text), text_(value) {}              // NOLINT
    LogArg(const char* value) : kind_(Kind::Text), text_(value ? value : "(null)") {}  // NOLINT

    /// Appends the argument's text: integers in decimal, floats in their shortest exact form,
    /// bools as true/false.
    void AppendTo(std::string& out) const;

  private:
    enum class Kind : std::uint8_t { Signed, Unsigned, Bool, Char, Float, Double, Text };
    Kind kind_;
    union {
        long long signed_;
        unsigned long long unsigned_;
        bool bool_;
        char char_;
        float float_;
        double double_;
    };
    std::string_view text_;
};

/// Replaces each "{}" of `format` by the next argument; "{{" and "}}" stand for single braces.
/// A "{}" with no argument left stays as it is and surplus arguments are appended after a
/// space, so a wrong call still logs everything it was given.
[[nodiscard]] std::string FormatLogLine(std::string_view format,
                                        std::initializer_list<LogArg> args);

/// Sends one line to the installed sink. Safe to call from any thread.
void Log(LogLevel level, std::string_view message);

inline void LogError(std::string_view message) {
    Log(LogLevel::Error, message);
}
inline void LogInfo(std::string_view message) {
    Log(LogLevel::Info, message);
}

template <typename First, typename... Rest>
void LogError(std::string_view format, const First& first, const Rest&... rest) {
    Log(LogLevel::Error, FormatLogLine(format, {LogArg(first), LogArg(rest)...}));
}
template <typename First, typename... Rest>
void LogInfo(std::string_view format, const First& first, const Rest&... rest) {
    Log(LogLevel::Info, FormatLogLine(format, {LogArg(first), LogArg(rest)...}));
}

}  // namespace skyrace::platform
