#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "engine/core/Log.h"
#include "engine/storage/Prefs.h"
#include "support/TempDir.h"

using engine::PrefsStore;
using testing_support::TempDir;

namespace {

TEST(Prefs, TypedValuesRoundTripAndAbsentKeysGiveTheDefault) {
    TempDir dir;
    {
        PrefsStore s(dir.file("p.db"));
        EXPECT_EQ(s.getInt("coin", 7), 7);
        EXPECT_FALSE(s.getBool("sound"));
        EXPECT_FALSE(s.hasKey("coin"));
        s.setInt("coin", -50);
        s.setFloat("volume", 0.25f);
        s.setBool("sound", true);
        s.setString("name", "넉아웃 'quoted'; DROP TABLE prefs;");
        s.setInt("gone", 1);
        s.deleteKey("gone");
    }
    PrefsStore s(dir.file("p.db"));
    EXPECT_EQ(s.getInt("coin"), -50);
    EXPECT_FLOAT_EQ(s.getFloat("volume"), 0.25f);
    EXPECT_TRUE(s.getBool("sound"));
    EXPECT_EQ(s.getString("name"), "넉아웃 'quoted'; DROP TABLE prefs;");
    EXPECT_FALSE(s.hasKey("gone"));
    s.deleteAll();
    EXPECT_FALSE(s.hasKey("coin"));
}

TEST(Prefs, AKilledWriterLosesNoCommittedValue) {
    TempDir dir;
    const std::string file = dir.file("crash.db");
    int pipefd[2];
    ASSERT_EQ(pipe(pipefd), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(pipefd[0]);
        PrefsStore s(file);
        for (int i = 1;; ++i) {
            s.setInt("counter", i);
            s.setInt("key" + std::to_string(i % 50), i);
            // Tell the parent which value is committed.
            if (write(pipefd[1], &i, sizeof i) != sizeof i) _exit(1);
        }
    }
    close(pipefd[1]);
    int last = 0, v = 0;
    while (last < 400 && read(pipefd[0], &v, sizeof v) == sizeof v) last = v;
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    while (read(pipefd[0], &v, sizeof v) == sizeof v) last = v;  // values committed before the kill
    close(pipefd[0]);

    PrefsStore s(file);
    ASSERT_TRUE(s.ok());
    EXPECT_GE(s.getInt("counter"), last);
    for (int k = last; k > last - 50 && k > 0; --k) EXPECT_GE(s.getInt("key" + std::to_string(k % 50)), k);
    EXPECT_TRUE(s.movedAside().empty());
}

TEST(Prefs, ACorruptStoreIsMovedAsideReportedAndReplaced) {
    TempDir dir;
    const std::string file = dir.file("bad.db");
    {
        std::ofstream out(file, std::ios::binary);
        std::mt19937 gen(42);
        for (int i = 0; i < 8192; ++i) out.put(static_cast<char>(gen() & 0xff));
    }
    engine::LogCapture capture;
    PrefsStore s(file);
    EXPECT_TRUE(s.ok());
    ASSERT_FALSE(s.movedAside().empty());
    EXPECT_TRUE(std::filesystem::exists(s.movedAside())) << "the old file is kept";
    EXPECT_EQ(std::filesystem::file_size(s.movedAside()), 8192u);
    EXPECT_TRUE(capture.contains("moved it to"));
    EXPECT_EQ(s.getInt("coin", 0), 0);
    s.setInt("coin", 5);
    EXPECT_EQ(PrefsStore(file).getInt("coin"), 5);
}

}  // namespace
