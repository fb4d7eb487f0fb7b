#pragma once
// Debug log of the engine and the game: spdlog underneath, UTF-8 throughout.
// The formatted calls hand their arguments to spdlog, which formats a message only when its level
// passes the filter: a filtered message costs a level test, nothing more. Tests can capture every
// line written through here with LogCapture (captured lines are formatted whatever the level).
#include <string>
#include <vector>

#include <spdlog/logger.h>

namespace engine {

enum class LogLevel { Debug, Info, Warn, Error };

void logLine(LogLevel level, const std::string& text);

namespace detail {
spdlog::logger& logger();
bool capturing();
void capture(std::string text);

template <class... A> void log(spdlog::level::level_enum level, fmt::format_string<A...> f, A&&... a) {
    if (capturing()) capture(fmt::vformat(fmt::string_view(f), fmt::make_format_args(a...)));
    logger().log(level, f, std::forward<A>(a)...);
}
}  // namespace detail

template <class... A> void logDebug(fmt::format_string<A...> f, A&&... a) { detail::log(spdlog::level::debug, f, std::forward<A>(a)...); }
template <class... A> void logInfo(fmt::format_string<A...> f, A&&... a) { detail::log(spdlog::level::info, f, std::forward<A>(a)...); }
template <class... A> void logWarn(fmt::format_string<A...> f, A&&... a) { detail::log(spdlog::level::warn, f, std::forward<A>(a)...); }
template <class... A> void logError(fmt::format_string<A...> f, A&&... a) { detail::log(spdlog::level::err, f, std::forward<A>(a)...); }

// The game's own debug-log lines (quoted verbatim by the game code).
inline void debugLog(const std::string& text) { logLine(LogLevel::Info, text); }

void setLogLevel(LogLevel minimum);

// Records every line written while it lives (innermost capture wins); lines still reach the log.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    const std::vector<std::string>& lines() const { return lines_; }
    bool contains(const std::string& fragment) const;
    size_t count(const std::string& fragment) const;
    void clear() { lines_.clear(); }

private:
    friend void logLine(LogLevel, const std::string&);
    friend void detail::capture(std::string);
    std::vector<std::string> lines_;
    LogCapture* previous_;
};

}  // namespace engine
