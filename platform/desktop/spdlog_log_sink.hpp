#pragma once
// The desktop log sink: lines go through spdlog to a coloured stderr with a time stamp. The app
// installs it at start (ScopedLogSink); this header keeps spdlog itself out of its includers.
#include <memory>

#include "platform/log.hpp"

namespace spdlog {
class logger;
}

namespace skyrace::platform {

class SpdlogLogSink final : public LogSink {
  public:
    /// Writes to `logger`, or to a coloured stderr logger of its own when none is given.
    explicit SpdlogLogSink(std::shared_ptr<spdlog::logger> logger = nullptr);
    ~SpdlogLogSink() override;
    void Write(LogLevel level, std::string_view message) override;

  private:
    std::shared_ptr<spdlog::logger> logger_;
};

}  // namespace skyrace::platform
