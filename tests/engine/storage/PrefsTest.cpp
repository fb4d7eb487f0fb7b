/*
 * Exercises a preferences store kept in an SQLite file, first in plain use and then under faults
 * such as a killed writer, random bytes, a lock held elsewhere, a full disk, broken pages and a
 * foreign database. The usual path is to write through one store, end its scope or disturb the
 * file, and open another store on the same path, so that the values checked come from disk and not
 * from memory. Small helpers build store files, compare them byte for byte and list the files that
 * were set aside. Each test has its own temporary folder, declared first so that it outlives the
 * stores opened in it.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "engine/core/Log.h"
#include "engine/storage/Prefs.h"
#include "engine/storage/SqliteDb.h"
#include "support/TempDir.h"

using engine::PrefsStore;
using testing_support::TempDir;

namespace {

TEST(Prefs, TypedValuesRoundTripAndAbsentKeysGiveTheDefault) {
    TempDir dir;
    {
        // The inner scope closes this store before the second one opens the same file.
        PrefsStore s(dir.file("p.db"));
        EXPECT_EQ(s.getInt("coin", 7), 7);
        EXPECT_FALSE(s.getBool("sound"));
        EXPECT_FALSE(s.hasKey("coin"));
        s.setInt("coin", -50);
        s.setFloat("volume", 0.25f);
        s.setBool("sound", true);
        // Quotes, SQL text and Korean letters must come back unchanged, which holds if the value
        // is stored as data and not pasted into a statement.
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
    // A separate process is needed because the writer has to die without running a destructor or
    // any other cleanup.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(pipefd[0]);
        PrefsStore s(file);
        // The child never leaves this loop except through _exit or the kill, so it cannot run on
        // into the rest of the test as a second copy of the test program.
        for (int i = 1;; ++i) {
            s.setInt("counter", i);
            // Fifty keys are reused in turn, so each holds the newest number with its remainder:
            // key1 gets 1, then 51, then 101.
            s.setInt("key" + std::to_string(i % 50), i);
            // Tell the parent which value is committed.
            if (write(pipefd[1], &i, sizeof i) != sizeof i) _exit(1);
        }
    }
    // The parent must give up its own write end. Otherwise the pipe would never report its end
    // after the child dies, and the draining read below would block.
    close(pipefd[1]);
    int last = 0, v = 0;
    while (last < 400 && read(pipefd[0], &v, sizeof v) == sizeof v) last = v;
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    while (read(pipefd[0], &v, sizeof v) == sizeof v) last = v;  // values committed before the kill
    close(pipefd[0]);

    PrefsStore s(file);
    ASSERT_TRUE(s.ok());
    // The stored counter may be ahead of the last number received, since the child can be killed
    // between storing a value and reporting it.
    EXPECT_GE(s.getInt("counter"), last);
    // The last fifty numbers touch each key once. With last = 400, k runs from 400 down to 351, so
    // key0 must hold at least 400 and key1 at least 351. A write that was stored but not reported
    // can only raise these.
    for (int k = last; k > last - 50 && k > 0; --k) EXPECT_GE(s.getInt("key" + std::to_string(k % 50)), k);
    // A sudden death of the writer must not be taken for corruption.
    EXPECT_TRUE(s.movedAside().empty());
}

TEST(Prefs, ACorruptStoreIsMovedAsideReportedAndReplaced) {
    TempDir dir;
    const std::string file = dir.file("bad.db");
    {
        std::ofstream out(file, std::ios::binary);
        // The fixed seed gives the same 8192 bytes on every run.
        std::mt19937 gen(42);
        for (int i = 0; i < 8192; ++i) out.put(static_cast<char>(gen() & 0xff));
    }
    engine::LogCapture capture;
    PrefsStore s(file);
    EXPECT_TRUE(s.ok());
    ASSERT_FALSE(s.movedAside().empty());
    EXPECT_TRUE(std::filesystem::exists(s.movedAside())) << "the old file is kept";
    // The size matches what was written above, so the old content was moved and not cut short or
    // recreated.
    EXPECT_EQ(std::filesystem::file_size(s.movedAside()), 8192u);
    EXPECT_TRUE(capture.contains("moved it to"));
    EXPECT_EQ(s.getInt("coin", 0), 0);
    s.setInt("coin", 5);
    EXPECT_EQ(PrefsStore(file).getInt("coin"), 5);
}

}  // namespace

namespace {

using engine::SqliteDb;

// Reads in binary mode so that two files can be compared byte for byte.
std::string bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A store file with the progress rows first and enough padding rows to span many pages.
void writeStore(const std::string& file, int coin, int stage, int padding = 0) {
    PrefsStore s(file);
    s.setString("firstinit", "ok");
    s.setInt("coin", coin);
    s.setInt("stage", stage);
    s.setInt("attack", 7);
    for (int i = 0; i < padding; ++i) s.setString("pad" + std::to_string(i), std::string(200, 'x'));
}

std::vector<std::string> setAsideFiles(const TempDir& dir) {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir.str())) {
        const std::string name = e.path().filename().string();
        // These two marks in a file name are how the tests recognise a store that was set aside as
        // damaged or as belonging to something else.
        if (name.find(".corrupt-") != std::string::npos || name.find(".foreign-") != std::string::npos)
            out.push_back(name);
    }
    return out;
}

// Holds the file's lock as another program would: nothing else can read or write it meanwhile.
struct ExclusiveLock {
    explicit ExclusiveLock(const std::string& file) {
        EXPECT_TRUE(db.open(file, SqliteDb::Access::ReadWrite));
        // In WAL mode BEGIN EXCLUSIVE alone still lets others read, so the exclusive locking mode
        // is set first to keep readers out as well. The update changes no value but makes the
        // transaction a real write. It needs the prefs table, so the store must have been created
        // before.
        EXPECT_TRUE(db.exec("PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; UPDATE prefs SET value = value;"));
    }
    ~ExclusiveLock() { db.exec("COMMIT;"); }
    SqliteDb db;
};

TEST(PrefsFaults, ALockedStoreIsLeftUntouchedAndNothingOfTheRunOverwritesIt) {
    TempDir dir;
    const std::string file = dir.file("prefs.db");
    writeStore(file, 500, 13);
    engine::LogCapture capture;
    {
        // Declared before the store, so it is released after it: the store is closed while the
        // file is still locked and gets no late chance to write.
        ExclusiveLock lock(file);
        PrefsStore s(file, 50);
        EXPECT_FALSE(s.saving());
        EXPECT_NE(s.problem().find("locked"), std::string::npos) << s.problem();
        EXPECT_FALSE(s.hasKey("firstinit")) << "the values could not be read";
        s.setInt("stage", 1);  // what a first-run initialisation would write
        s.setInt("coin", 0);
        s.save();
        EXPECT_EQ(s.getInt("stage"), 1) << "the run goes on with its own values";
    }
    EXPECT_TRUE(setAsideFiles(dir).empty()) << "a locked store is not damaged";
    // Opened once the lock is gone. Finding 13 and 500, not 1 and 0, shows that the values set
    // during the locked run stayed in memory.
    PrefsStore after(file);
    EXPECT_TRUE(after.ok());
    EXPECT_EQ(after.getInt("stage"), 13);
    EXPECT_EQ(after.getInt("coin"), 500);
    EXPECT_TRUE(capture.contains("progress is not being saved"));
}

TEST(PrefsFaults, AStoreThatCannotBeOpenedIsNeitherMovedNorWritten) {
    TempDir dir;
    const std::string file = dir.file("prefs.db");
    std::filesystem::create_directories(file);  // not a file SQLite can open
    PrefsStore s(file);
    EXPECT_FALSE(s.saving());
    EXPECT_FALSE(s.problem().empty());
    s.setInt("stage", 1);
    s.save();
    // The folder is still in place, so the store neither replaced it nor renamed it.
    EXPECT_TRUE(std::filesystem::is_directory(file));
    EXPECT_TRUE(setAsideFiles(dir).empty());
}

// The file-size limit stands in for a full disk: writes past it fail as they do on a full one.
struct FileSizeLimit {
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved);
        // By default this signal ends the process when a write passes the limit. Ignored, it lets
        // the write fail with an error that the store can handle.
        previous = signal(SIGXFSZ, SIG_IGN);
        rlimit lower = saved;
        // Only the soft limit is lowered. The hard limit stays, so the destructor can raise the
        // soft one again without special rights.
        lower.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lower);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved);
        signal(SIGXFSZ, previous);
    }
    rlimit saved{};
    sighandler_t previous{};
};

TEST(PrefsFaults, AFullDiskKeepsTheChangesAndWritesThemOnceThereIsRoom) {
    TempDir dir;
    const std::string file = dir.file("prefs.db");
    writeStore(file, 500, 13);
    PrefsStore s(file);
    ASSERT_TRUE(s.ok());
    {
        // The limit leaves 1024 bytes of growth, far less than the 256 KiB string below needs.
        FileSizeLimit full(std::filesystem::file_size(file) + 1024);
        s.setInt("stage", 14);
        s.setString("big", std::string(256 * 1024, 'y'));
        EXPECT_FALSE(s.ok());
        EXPECT_NE(s.problem().find("not being saved"), std::string::npos);
        // The new value is still served from memory although saving has failed.
        EXPECT_EQ(s.getInt("stage"), 14);
    }
    {
        // A second store reads the file while the first still holds its unsaved changes. The coin
        // was written before the disk filled up, so it must be there.
        PrefsStore meanwhile(file);
        EXPECT_EQ(meanwhile.getInt("coin"), 500) << "the stored progress survived the full disk";
        EXPECT_TRUE(setAsideFiles(dir).empty());
    }
    // The values are not set again: this call has to write the changes kept since the failure.
    s.save();
    EXPECT_TRUE(s.ok()) << s.problem();
    PrefsStore after(file);
    EXPECT_EQ(after.getInt("stage"), 14);
    EXPECT_EQ(after.getString("big").size(), 256u * 1024);
}

TEST(PrefsFaults, ADamagedStoreIsSetAsideIntactAndItsProgressRecovered) {
    TempDir dir;
    const std::string file = dir.file("prefs.db");
    // The padding is 400 rows of 200 characters, at least 80000 bytes or about 20 pages, so the
    // last pages are well away from the progress rows.
    writeStore(file, 500, 13, 400);
    {
        SqliteDb db;  // fold the journal into the file so that the damage below hits real pages
        ASSERT_TRUE(db.open(file, SqliteDb::Access::ReadWrite));
        ASSERT_TRUE(db.exec("PRAGMA wal_checkpoint(TRUNCATE);"));
    }
    const auto pages = std::filesystem::file_size(file) / 4096;
    ASSERT_GT(pages, 8u);
    {
        // Break the headers of the last pages; the progress rows live on the first ones.
        std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
        const std::string junk(64, '\x5a');
        // Three pages are hit. With 24 pages these are 21, 22 and 23, and the first write lands at
        // byte 21 * 4096 = 86016.
        for (auto page = pages - 3; page < pages; ++page) {
            f.seekp(static_cast<std::streamoff>(page * 4096));
            f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
        }
    }
    // Taken before the store opens the file, so that any change made during recovery would show in
    // the comparison.
    const std::string damaged = bytesOf(file);
    engine::LogCapture capture;
    PrefsStore s(file);
    EXPECT_TRUE(s.ok());
    ASSERT_FALSE(s.movedAside().empty());
    EXPECT_EQ(bytesOf(s.movedAside()), damaged) << "the damaged file is kept as it was";
    EXPECT_EQ(s.getInt("stage"), 13);
    EXPECT_EQ(s.getInt("coin"), 500);
    EXPECT_EQ(s.getInt("attack"), 7);
    // More than three means at least the four rows written before the padding.
    EXPECT_GT(s.recoveredValues(), 3);
    EXPECT_TRUE(capture.contains("recovered"));
    EXPECT_EQ(PrefsStore(file).recoveredValues(), 0) << "a set-aside file is recovered once";
}

TEST(PrefsFaults, AForeignDatabaseIsSetAsideWithoutAnyChange) {
    TempDir dir;
    const std::string file = dir.file("prefs.db");
    {
        SqliteDb db;
        ASSERT_TRUE(db.open(file, SqliteDb::Access::Create));
        // With the DELETE journal mode the whole database sits in one file once it is closed, so
        // its bytes can be compared. A switch to WAL would alter the file's header.
        ASSERT_TRUE(db.exec("PRAGMA journal_mode=DELETE; CREATE TABLE scores (who TEXT, score INT);"
                            "INSERT INTO scores VALUES ('ann', 3);"));
    }
    const std::string before = bytesOf(file);
    PrefsStore s(file);
    EXPECT_TRUE(s.ok());
    ASSERT_NE(s.movedAside().find(".foreign-"), std::string::npos);
    EXPECT_EQ(bytesOf(s.movedAside()), before) << "not switched to WAL, not given a table";
    EXPECT_FALSE(s.hasKey("stage"));
}

TEST(PrefsFaults, AnEmptyFileBecomesTheStoreWithALogLine) {
    TempDir dir;
    const std::string file = dir.file("prefs.db");
    // Creates a file of zero bytes, which SQLite itself accepts as an empty database.
    std::ofstream(file).close();
    engine::LogCapture capture;
    PrefsStore s(file);
    EXPECT_TRUE(s.ok());
    EXPECT_TRUE(capture.contains("empty (0 bytes)"));
    s.setInt("stage", 2);
    EXPECT_EQ(PrefsStore(file).getInt("stage"), 2);
}

TEST(PrefsFaults, ASetAsideFileNotYetRecoveredIsOfferedAtTheNextStart) {
    TempDir dir;
    const std::string file = dir.file("prefs.db");
    writeStore(file, 40, 3);
    // Both files are readable stores with different progress, so the values read next tell which
    // one won: 900 and 20 from the set-aside file, over 40 and 3.
    writeStore(file + ".corrupt-1700000000000", 900, 20);  // set aside by a start that could not recover it
    {
        PrefsStore s(file);
        EXPECT_EQ(s.getInt("stage"), 20) << "progress from the set-aside file is not ignored";
        EXPECT_EQ(s.getInt("coin"), 900);
        EXPECT_GT(s.recoveredValues(), 0);
        // Written after the recovery. If the set-aside file were taken in again at the next start,
        // the stage would fall back to 20.
        s.setInt("stage", 21);
    }
    PrefsStore again(file);
    EXPECT_EQ(again.recoveredValues(), 0);
    EXPECT_EQ(again.getInt("stage"), 21) << "an offered file does not come back";
}

TEST(PrefsFaults, StoredNumbersOutOfRangeReadAsTheNearestIntWithOneLogLine) {
    struct Case {
        const char* stored;
        int expected;
    };
    // Text that is no number gives the default 5, and 12.6 rounds to 13. 4294967296 is 2 to the
    // power 32, which would become 0 if its upper bits were dropped, so it must be clamped
    // instead. The lowest int is written as a subtraction because 2147483648 does not fit an int.
    const Case cases[] = {{"abc", 5}, {"99999999999999999999", 2147483647}, {"-99999999999999999999", -2147483647 - 1},
                          {"4294967296", 2147483647}, {"12.6", 13}, {"-5", -5}};
    TempDir dir;
    const std::string file = dir.file("prefs.db");
    {
        PrefsStore s(file);
        // Each text serves as its own key, so the log can be searched for it later.
        for (const Case& c : cases) s.setString(c.stored, c.stored);
    }
    engine::LogCapture capture;
    PrefsStore s(file);
    for (const Case& c : cases) {
        EXPECT_EQ(s.getInt(c.stored, 5), c.expected) << c.stored;
        // The second read must give the same result without adding a log line.
        EXPECT_EQ(s.getInt(c.stored, 5), c.expected) << c.stored;
        const size_t lines = std::string(c.stored) == "-5" ? 0u : 1u;
        // The quotes belong to the search: without them the long positive number would also be
        // found inside its negative twin.
        EXPECT_EQ(capture.count(std::string("\"") + c.stored + "\""), lines) << c.stored;
    }
}

}  // namespace
