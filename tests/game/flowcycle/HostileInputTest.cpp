// The command line and the stored progress tried as a hostile user and a failing disk would: every
// bad argument ends with a message and a non-zero exit, and no run loses or replaces progress.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/scene/Registry.h"
#include "support/KnockoutCli.h"
#include "engine/storage/Prefs.h"
#include "support/TempDir.h"

namespace {

using testing_support::GameRun;
using testing_support::lastJsonLine;
using testing_support::runKnockout;

// A store holding a player's progress: stage 13, 2500 coins.
void storeProgress(const testing_support::TempDir& data, const std::string& stage = "13") {
    // The store is a local object, closed on return, so the game process started afterwards opens
    // the file on its own.
    engine::PrefsStore store(data.file("prefs.db"));
    // The first entry spells out its pair type because the compiler can't deduce a list's element
    // type from nested braces. The entries after it then convert to that type.
    for (const auto& [key, value] : {std::pair<std::string, int>{"coin", 2500}, {"attack", 4}, {"defense", 0},
                                     {"skin", 0}, {"weapon", 0}, {"skinUnlockCount", 3}, {"weaponUnlockCount", 1}})
        store.setInt(key, value);
    store.setString("firstinit", "ok");
    // The stage is written as text, which lets a test store values that aren't valid numbers, such
    // as "abc".
    store.setString("stage", stage);
    store.setBool("sound", true);
    store.setBool("haptic", true);
}

// Opens the store afresh after the game has exited, so the result is what reached the disk.
std::string storedStage(const testing_support::TempDir& data) {
    return engine::PrefsStore(data.file("prefs.db")).getString("stage");
}

TEST(HostileInput, BadArgumentsEndWithAMessageAndANonZeroExit) {
    testing_support::TempDir data;
    const std::string bad = data.file("bad-stage.json");
    // The JSON itself is well formed and only the component type is unknown, so the run gets past
    // argument checking and fails while building the stage.
    std::ofstream(bad) << "{ \"name\": \"Broken\", \"components\": [ { \"type\": \"NoSuchComponent\" } ] }";
    const std::string regularFile = data.file("not-a-folder");
    std::ofstream(regularFile) << "x";
    struct Case {
        std::string arguments;
        int exitCode;
        const char* message;
    };
    // The exit code tells the kinds of failure apart: 2 for a rejected argument, 3 for a test
    // stage that can't be built and 4 for a data folder that can't be used. The message must also
    // name the cause.
    const Case cases[] = {
        {"--step nan", 2, "--step"},
        {"--step inf", 2, "--step"},
        {"--step=-0.5", 2, "--step"},
        {"--step 0", 2, "--step"},
        {"--frames=-5", 2, "--frames"},
        {"--frames 99999999999999999999", 2, "--frames"},
        {"--seed=-1", 2, "--seed"},
        {"--width=-540", 2, "--width"},
        {"--height 0", 2, "--height"},
        {"--screenshot " + data.file("shot.png"), 2, "--screenshot needs a window"},
        {"--content " + data.file("no-such-folder"), 2, "--content"},
        {"--test-stage " + data.file("missing.json"), 2, "--test-stage"},
        {"--autoplay --frames 600 --test-stage " + bad, 3, "NoSuchComponent"},
        {"--scene ../scenes/Play", 2, "scene"},
        {"--lang 12", 2, "--lang"},
        {"--data-dir " + regularFile, 4, "cannot keep your progress"},
    };
    for (const Case& c : cases) {
        // Defaults are added only when the case lacks the option. "--frames=-5", for instance,
        // gets no "--frames 30" beside it, so the bad value is the only one given.
        const std::string dataDir = c.arguments.find("--data-dir") == std::string::npos ? " --data-dir " + data.str() : "";
        const std::string frames = c.arguments.find("--frames") == std::string::npos ? " --frames 30" : "";
        const GameRun run = runKnockout("--headless" + frames + dataDir + " " + c.arguments, true);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments << "\n" << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << c.arguments << "\n" << run.output;
    }
}

TEST(HostileInput, AnUnknownLanguageFallsBackToEnglishWithALogLine) {
    testing_support::TempDir data;
    const GameRun run = runKnockout("--headless --autoplay --frames 240 --lang xx --data-dir " + data.str(), true);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("no texts for the language \"xx\"; using English"), std::string::npos) << run.output;
}

// Stored progress is 13 and the command line asks for 1000000, so the summary and the store must
// disagree after the run.
TEST(HostileInput, TheStartStageOfTheCommandLineIsASessionOverride) {
    testing_support::TempDir data;
    storeProgress(data);
    const GameRun run = runKnockout("--headless --autoplay --frames 900 --seed 3 --stage 1000000 --data-dir " + data.str(), true);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const engine::Json summary = lastJsonLine(run.output);
    ASSERT_TRUE(summary.is_object()) << run.output;
    // 900 frames are 15 s, and the stage number must come from the option alone, with no clear
    // adding to it.
    EXPECT_EQ(summary["stagesCleared"], 0);
    EXPECT_EQ(summary["stage"], 1000000) << "the run plays the asked stage";
    EXPECT_EQ(storedStage(data), "13") << "and leaves the stored progress alone";
}

TEST(HostileInput, ABadStoredStageStillStartsAStage) {
    // Covers text that isn't a number, a negative number and a number too large for an int.
    for (const char* stage : {"abc", "-5", "99999999999999999999"}) {
        testing_support::TempDir data;
        storeProgress(data, stage);
        const GameRun run = runKnockout("--headless --autoplay --frames 900 --seed 3 --data-dir " + data.str(), true);
        ASSERT_EQ(run.exitCode, 0) << run.output;
        EXPECT_NE(run.output.find("OnStageInit Done"), std::string::npos) << stage << "\n" << run.output;
        EXPECT_EQ(run.output.find("Failed to laod AssetBundle!"), std::string::npos) << stage;
        const engine::Json summary = lastJsonLine(run.output);
        // "abc" and "-5" both end up as stage 1, while the twenty-digit number is held at
        // 2147483647, the largest 32-bit int.
        EXPECT_EQ(summary["stage"], std::string(stage) == "99999999999999999999" ? 2147483647 : 1) << stage;
    }
}

TEST(HostileInput, ADamagedArchiveForTheStoredStageFallsBackToAnIntactTemplate) {
    testing_support::TempDir data, archives;
    storeProgress(data, "2");
    // The damage is done to a copy, since other tests read the archives in the build folder.
    std::filesystem::copy(KNOCKOUT_BINARY_DIR "/data", archives.str(), std::filesystem::copy_options::recursive);
    {
        // Damage the payload of "levels" (stages 1 to 20): every template there fails its check value.
        const std::string levels = archives.file("levels");
        const auto size = std::filesystem::file_size(levels);
        // Opening for both reading and writing keeps the existing contents, whereas writing alone
        // would empty the file.
        std::fstream f(levels, std::ios::in | std::ios::out | std::ios::binary);
        std::string magic, indexLength;
        std::getline(f, magic);
        std::getline(f, indexLength);
        // The file starts with a magic line and a line holding the index length, then the index,
        // then the payload. The 2 stands for the newlines that getline drops. With a 4-character
        // magic and an index length of "120", the payload starts at 4 + 3 + 2 + 120 = 129.
        const auto payload = magic.size() + indexLength.size() + 2 + std::stoul(indexLength);
        // Starting at the payload leaves the index readable, so templates are still found and fail
        // only when their data is checked. A byte is overwritten every 97 bytes, and the file size
        // stays the same.
        for (auto at = payload; at < size; at += 97) {
            f.seekp(static_cast<std::streamoff>(at));
            f.put('#');
        }
    }
    const GameRun run =
        runKnockout("--headless --autoplay --frames 900 --seed 3 --archives " + archives.str() + " --data-dir " + data.str(), true);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("Failed to laod AssetBundle!"), std::string::npos) << "the failure is still logged";
    EXPECT_NE(run.output.find("playing the random template"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("OnStageInit Done"), std::string::npos) << "the player goes on";
    // The replacement template is for this run only, so the player's stored stage must still be 2.
    EXPECT_EQ(storedStage(data), "2");
}

}  // namespace
