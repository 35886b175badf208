#include "platform/desktop/spdlog_log_sink.hpp"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

namespace skyrace::platform {

SpdlogLogSink::SpdlogLogSink(std::shared_ptr<spdlog::logger> logger) : logger_(std::move(logger)) {
    if (!logger_) {
        // Not registered globally: a second sink (tests, a restarted app) must not clash by name.
        logger_ = std::make_shared<spdlog::logger>(
            "skyrace", std::make_shared<spdlog::sinks::stderr_color_sink_mt>());
        logger_->set_pattern("[%H:%M:%S.%e] [%^%l%$] %v");
    }
    logger_->set_level(spdlog::level::info);
    // Errors are rare and are what one reads after a crash, so they must not wait in a buffer.
    logger_->flush_on(spdlog::level::err);
}

SpdlogLogSink::~SpdlogLogSink() {
    logger_->flush();
}

void SpdlogLogSink::Write(LogLevel level, std::string_view message) {
    logger_->log(level == LogLevel::Error ? spdlog::level::err : spdlog::level::info, "{}",
                 message);
}

}  // namespace skyrace::platform
