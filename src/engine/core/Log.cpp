/*
 * Sends log lines to a single stderr logger and copies them to the innermost LogCapture, if one
 * lives. The copy is made before the level filter, so filtered lines are captured too. Captures
 * link to the one before them and must be destroyed in reverse order of creation.
 */
#include "engine/core/Log.h"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

namespace engine {
namespace {
LogCapture* activeCapture = nullptr;
}  // namespace

namespace detail {
spdlog::logger& logger() {
    // Created on first use, and only once, because spdlog refuses a second logger of the same
    // name.
    static std::shared_ptr<spdlog::logger> instance = [] {
        auto l = spdlog::stderr_color_mt("knockout");
        l->set_pattern("[%H:%M:%S.%e] [%^%l%$] %v");
        l->set_level(spdlog::level::info);
        return l;
    }();
    return *instance;
}

bool capturing() { return activeCapture != nullptr; }

void capture(std::string text) {
    if (activeCapture) activeCapture->lines_.push_back(std::move(text));
}
}  // namespace detail

using detail::logger;

void logLine(LogLevel level, const std::string& text) {
    if (activeCapture) activeCapture->lines_.push_back(text);
    switch (level) {
        // Passed as a finished message, not as a format string, so braces in the text are printed
        // as they are.
        case LogLevel::Debug: logger().debug(text); break;
        case LogLevel::Info: logger().info(text); break;
        case LogLevel::Warn: logger().warn(text); break;
        case LogLevel::Error: logger().error(text); break;
    }
}

void setLogLevel(LogLevel minimum) {
    // Indexed by the value of LogLevel, so the order must match that enum.
    static const spdlog::level::level_enum map[] = {spdlog::level::debug, spdlog::level::info,
                                                    spdlog::level::warn, spdlog::level::err};
    logger().set_level(map[static_cast<int>(minimum)]);
}

LogCapture::LogCapture() : previous_(activeCapture) { activeCapture = this; }
LogCapture::~LogCapture() { activeCapture = previous_; }

bool LogCapture::contains(const std::string& fragment) const { return count(fragment) > 0; }

// Counts matching lines, not occurrences; an empty fragment matches every line.
size_t LogCapture::count(const std::string& fragment) const {
    size_t n = 0;
    for (const auto& l : lines_)
        if (l.find(fragment) != std::string::npos) ++n;
    return n;
}

}  // namespace engine
