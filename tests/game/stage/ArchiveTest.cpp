// Template archives: written, opened from the read-only data folder, listed, loaded; every kind of
// damage comes back as a clear reason and never as a crash or a half-built template.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Template.h"
#include "engine/storage/Archive.h"
#include "engine/storage/Paths.h"
#include "support/TempDir.h"

using namespace engine;

namespace {

// Gives each test a newly written archive "levels" with two good and two bad templates. The
// archive folder is a process-wide setting, so TearDown points it back to the build's data folder.
class ArchiveTest : public ::testing::Test {
protected:
    void SetUp() override {
        Paths::setArchiveDir(dir.str());
        std::string error;
        // Writing succeeds although "Broken" is cut-off JSON and "Unknown" names a component type
        // that does not exist. Template texts are not checked here, so such faults appear only on
        // loading.
        ASSERT_TRUE(Archive::write(dir.file("levels"), "levels",
                                   {{"Stage1", R"({ "name": "Stage1", "children": [ { "name": "Start" } ] })"},
                                    {"Stage2", R"({ "name": "Stage2", "position": [1, 2, 3] })"},
                                    {"Broken", R"({ "name": "Broken", )"},
                                    {"Unknown", R"({ "name": "U", "components": [ { "type": "NoSuchThing" } ] })"}},
                                   error))
            << error;
    }
    void TearDown() override { Paths::setArchiveDir(KNOCKOUT_BINARY_DIR "/data"); }

    // Binary mode keeps each byte as it is, which matters because the tests search for offsets and
    // cut the file at them. A file that cannot be opened gives an empty string.
    std::string bytes(const std::string& name) {
        std::ifstream in(dir.file(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Replaces the whole file. The temporary stream is closed at the end of the statement, so the
    // content is on disk before the next open reads it.
    void put(const std::string& name, const std::string& content) {
        std::ofstream(dir.file(name), std::ios::binary | std::ios::trunc) << content;
    }

    testing_support::TempDir dir;
};

TEST_F(ArchiveTest, OpensByNameListsAndLoadsTemplates) {
    std::string error;
    auto a = Archive::open("levels", error);
    ASSERT_TRUE(a) << error;
    EXPECT_EQ(a->name(), "levels");
    // Names come back in the order they were written, and the two bad templates are listed like
    // the others.
    EXPECT_EQ(a->templateNames(), (std::vector<std::string>{"Stage1", "Stage2", "Broken", "Unknown"}));
    EXPECT_TRUE(a->contains("Stage2"));
    EXPECT_FALSE(a->contains("Stage3"));

    auto proto = a->load("Stage2", error);
    ASSERT_TRUE(proto) << error;
    EXPECT_EQ(proto->root->name, "Stage2");
    Scene scene;
    GameObject* copy = scene.instantiate(*proto->root);
    EXPECT_EQ(copy->transform().position(), Vector3(1, 2, 3));

    // Unlike load, this returns a plain pointer to a template that is kept, so a second call gives
    // the same address.
    GameObject* cached = a->loadCached("Stage1", error);
    ASSERT_TRUE(cached) << error;
    EXPECT_EQ(cached->findChild("Start") != nullptr, true);
    EXPECT_EQ(a->loadCached("Stage1", error), cached) << "parsed once";
}

TEST_F(ArchiveTest, BadTemplatesNameTheArchiveAndTheTemplate) {
    std::string error;
    auto a = Archive::open("levels", error);
    ASSERT_TRUE(a) << error;
    struct Case {
        const char* name;
        const char* reason;
    } cases[] = {{"Stage9", "no template \"Stage9\""}, {"Broken", "Broken"}, {"Unknown", "NoSuchThing"}};
    for (const Case& c : cases) {
        // Emptied for each case so that a reason left by the previous one cannot satisfy the
        // searches below.
        error.clear();
        EXPECT_FALSE(a->load(c.name, error)) << c.name;
        EXPECT_NE(error.find(dir.file("levels")), std::string::npos) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_EQ(a->loadCached(c.name, error), nullptr);
        EXPECT_FALSE(TemplateStore::has(std::string("levels/") + c.name)) << "nothing of a failed load is kept";
    }
}

TEST_F(ArchiveTest, DamagedOrMissingFilesGiveAReason) {
    const std::string good = bytes("levels");
    // Template texts lie in the file unchanged, so the first one can be found by its opening
    // characters.
    const size_t payload = good.find("{ \"name\": \"Stage1\"");
    ASSERT_NE(payload, std::string::npos);
    std::string flipped = good;
    // Offset 5 is the 'm' of "name", so the key becomes "naXe". The length is unchanged and the
    // JSON stays well formed, so only a check of the content can notice it.
    flipped[payload + 5] = 'X';
    // Line one holds the format name and version, line two the index length, and the index and the
    // template texts follow. This is the offset of the length line.
    const size_t secondLine = good.find('\n') + 1;
    std::string hugeIndex = good.substr(0, secondLine) + "99999999999\n" + good.substr(good.find('\n', secondLine) + 1);
    std::string badIndex = good;
    // Overwrites the 't' of "templates". The index is still valid JSON but lacks the member it
    // needs, which counts as malformed too.
    badIndex[good.find("\"templates\"") + 1] = 'x';
    // Each content is a whole file that open must refuse. An absurdly large index length is called
    // bad, while a plausible one in a file that ends too early is called truncated.
    struct Case {
        const char* what;
        std::string content;
        const char* reason;
    } cases[] = {
        {"empty", "", "no header"},
        {"not ours", "PK\x03\x04 something else\n", "wrong header"},
        {"newer version", "KNOCKOUT-ARCHIVE 7\n2\n{}", "unsupported archive version"},
        {"no index length", "KNOCKOUT-ARCHIVE 1\nabc\n{}", "bad index length"},
        {"index past the end", hugeIndex, "bad index length"},
        {"truncated index", good.substr(0, secondLine + 12), "truncated"},
        {"malformed index", badIndex, "malformed index"},
        {"truncated payload", good.substr(0, good.size() - 10), "extends past the end"},
    };
    for (const Case& c : cases) {
        put("damaged", c.content);
        std::string error;
        EXPECT_FALSE(Archive::open("damaged", error)) << c.what;
        EXPECT_NE(error.find(dir.file("damaged")), std::string::npos) << c.what << ": " << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    }

    // Kept out of the table because open succeeds here: a template's content is checked when it is
    // loaded, so one damaged text does not block its neighbours.
    put("flipped", flipped);
    std::string error;
    auto a = Archive::open("flipped", error);
    ASSERT_TRUE(a) << "the index is intact: " << error;
    EXPECT_FALSE(a->load("Stage1", error));
    EXPECT_NE(error.find("damaged"), std::string::npos) << error;
    EXPECT_TRUE(a->load("Stage2", error)) << "the other templates still load: " << error;

    error.clear();
    EXPECT_FALSE(Archive::open("levels9", error));
    EXPECT_NE(error.find("file not found"), std::string::npos) << error;
}

TEST_F(ArchiveTest, ArchiveNamesStayInsideTheDataFolder) {
    // The reason differs from "file not found", so the name is judged before any lookup. The
    // backslash is refused even where it is an ordinary file name character.
    for (const char* name : {"../outside", "/etc/passwd", "a/b", "..", ".", "", "a\\b"}) {
        std::string error;
        EXPECT_FALSE(Archive::open(name, error)) << name;
        EXPECT_NE(error.find("not a plain file name"), std::string::npos) << name << ": " << error;
    }
}

}  // namespace
