/*
 * Turns a format and its arguments into one line and hands it to the current sink. LogError and
 * LogInfo format first and then call Log, so only the sink's write runs under the lock. The sink
 * pointer is read and changed only under that lock. The mutex is not recursive, so a sink that
 * logged or swapped sinks from its own Write would lock a mutex its thread already holds.
 */
#include "platform/log.hpp"

#include <charconv>
#include <cstdio>
#include <mutex>

namespace skyrace::platform {

namespace {

// One lock for the installed sink and for writing through it: lines from several threads then
// reach the sink whole and in some order, and a sink swap never races with a write.
std::mutex& SinkMutex() {
    // Built on first use, so code that logs while other globals are still being constructed finds
    // it ready.
    static std::mutex mutex;
    return mutex;
}

StderrLogSink& DefaultSink() {
    static StderrLogSink sink;
    return sink;
}

LogSink* installed = nullptr;  // nullptr: the default sink

template <typename T>
void AppendNumber(std::string& out, T value) {
    // 64 characters hold the longest 64-bit integer (20) and the shortest exact form of a double.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

}  // namespace

std::string_view LevelName(LogLevel level) {
    return level == LogLevel::Error ? "error" : "info";
}

void StderrLogSink::Write(LogLevel level, std::string_view message) {
    std::string line;
    // "[error] " takes 8 characters and the newline 1, so 10 extra avoid a second allocation.
    line.reserve(message.size() + 10);
    line.append("[").append(LevelName(level)).append("] ").append(message).append("\n");
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

LogSink* SetLogSink(LogSink* sink) {
    // Writes hold the same lock, so once this returns no Log call is still inside the previous
    // sink.
    const std::lock_guard lock(SinkMutex());
    LogSink* previous = installed;
    installed = sink;
    return previous;
}

void CapturingLogSink::Write(LogLevel level, std::string_view message) {
    lines_.push_back({level, std::string(message)});
}

int CapturingLogSink::Count(LogLevel level) const {
    int count = 0;
    for (const Line& line : lines_)
        count += line.level == level ? 1 : 0;
    return count;
}

bool CapturingLogSink::Contains(LogLevel level, std::string_view fragment) const {
    for (const Line& line : lines_) {
        if (line.level == level && line.text.find(fragment) != std::string::npos) return true;
    }
    return false;
}

void LogArg::AppendTo(std::string& out) const {
    switch (kind_) {
        case Kind::Signed:
            AppendNumber(out, signed_);
            break;
        case Kind::Unsigned:
            AppendNumber(out, unsigned_);
            break;
        case Kind::Bool:
            out.append(bool_ ? "true" : "false");
            break;
        case Kind::Char:
            out.push_back(char_);
            break;
        case Kind::Float:
            AppendNumber(out, float_);
            break;
        case Kind::Double:
            AppendNumber(out, double_);
            break;
        case Kind::Text:
            out.append(text_);
            break;
    }
}

std::string FormatLogLine(std::string_view format, std::initializer_list<LogArg> args) {
    std::string out;
    out.reserve(format.size() + 16 * args.size());
    auto next = args.begin();
    for (std::size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        const bool doubled = i + 1 < format.size() && format[i + 1] == c;
        // "{{{}" with the argument 7 gives "{7": the first two braces become one, then "{}" takes
        // the argument.
        if ((c == '{' || c == '}') && doubled) {
            out.push_back(c);
            ++i;
        } else if (c == '{' && i + 1 < format.size() && format[i + 1] == '}' &&
                   next != args.end()) {
            (next++)->AppendTo(out);
            ++i;
        } else {
            out.push_back(c);
        }
    }
    // "a {}" with the arguments 1 and 2 gives "a 1 2".
    for (; next != args.end(); ++next) {
        out.push_back(' ');
        next->AppendTo(out);
    }
    return out;
}

void Log(LogLevel level, std::string_view message) {
    const std::lock_guard lock(SinkMutex());
    LogSink& sink = installed ? *installed : DefaultSink();
    sink.Write(level, message);
}

}  // namespace skyrace::platform
