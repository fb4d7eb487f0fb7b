#pragma once
// Debug log of the engine and the game: spdlog underneath, UTF-8 throughout.
// Tests can capture every line written through here with LogCapture.
#include <string>
#include <vector>
#include <fmt/format.h>

namespace engine {

enum class LogLevel { Debug, Info, Warn, Error };

void logLine(LogLevel level, const std::string& text);

template <class... A> void logDebug(fmt::format_string<A...> f, A&&... a) { logLine(LogLevel::Debug, fmt::format(f, std::forward<A>(a)...)); }
template <class... A> void logInfo(fmt::format_string<A...> f, A&&... a) { logLine(LogLevel::Info, fmt::format(f, std::forward<A>(a)...)); }
template <class... A> void logWarn(fmt::format_string<A...> f, A&&... a) { logLine(LogLevel::Warn, fmt::format(f, std::forward<A>(a)...)); }
template <class... A> void logError(fmt::format_string<A...> f, A&&... a) { logLine(LogLevel::Error, fmt::format(f, std::forward<A>(a)...)); }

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
    std::vector<std::string> lines_;
    LogCapture* previous_;
};

}  // namespace engine
