/*
 * Checks that a text resource is found by its name without the extension, and that a folder or a
 * path leading out of the content folder yields nothing but a log line.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/storage/Paths.h"
#include "engine/storage/TextResource.h"
#include "support/TempDir.h"

using engine::TextResource;

TEST(TextResource, FindsFilesByNameAndRefusesFoldersAndEscapes) {
    testing_support::TempDir dir;
    // The content folder is shared by the whole process, so it is put back at the end.
    const std::string previous = engine::Paths::contentDir();
    engine::Paths::setContentDir(dir.str());
    std::filesystem::create_directories(dir.file("lang"));
    std::ofstream(dir.file("lang/lang.csv")) << "id,en\nstart,Touch\n";
    EXPECT_EQ(TextResource::load("lang/lang").value_or(""), "id,en\nstart,Touch\n");
    engine::LogCapture capture;
    EXPECT_FALSE(TextResource::load("lang")) << "a folder is not a text";
    EXPECT_FALSE(TextResource::load("../etc/passwd"));
    EXPECT_EQ(capture.count("text resource"), 2u);
    engine::Paths::setContentDir(previous);
}
