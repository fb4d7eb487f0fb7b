// The debug log hands its arguments to spdlog: a message below the level is never formatted.
#include <gtest/gtest.h>

#include "engine/core/Log.h"

namespace {

// Counts how often it is formatted.
struct Costly {
    int* formats;
};

}  // namespace

template <> struct fmt::formatter<Costly> : fmt::formatter<int> {
    template <class Context> auto format(const Costly& c, Context& ctx) const {
        ++*c.formats;
        return fmt::formatter<int>::format(7, ctx);
    }
};

namespace {

using namespace engine;

TEST(Log, MessagesBelowTheLevelAreNeverFormatted) {
    int formats = 0;
    setLogLevel(LogLevel::Warn);
    logDebug("debug {}", Costly{&formats});
    logInfo("info {}", Costly{&formats});
    EXPECT_EQ(formats, 0) << "filtered out: no formatting";
    logWarn("warn {}", Costly{&formats});
    logError("error {}", Costly{&formats});
    EXPECT_EQ(formats, 2);
    {
        // A capture sees every line, filtered or not.
        LogCapture capture;
        logDebug("seen {}", Costly{&formats});
        EXPECT_TRUE(capture.contains("seen 7"));
    }
    setLogLevel(LogLevel::Info);
    formats = 0;
    logInfo("info {}", Costly{&formats});
    EXPECT_EQ(formats, 1);
}

TEST(Log, CapturedLinesAreTheFormattedMessages) {
    LogCapture capture;
    logInfo("{} + {} = {}", 2, 3, std::string("five"));
    const std::string name = "보상";
    logWarn("{} 완료", name);
    ASSERT_EQ(capture.lines().size(), 2u);
    EXPECT_EQ(capture.lines()[0], "2 + 3 = five");
    EXPECT_EQ(capture.lines()[1], "보상 완료");
}

}  // namespace
