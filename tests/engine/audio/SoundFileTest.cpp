// The rendered sound files: tools/sfxgen writes the same bytes on every run, the library loads them in
// place of the synthesised clips (keeping those as the fallback), and each effect plays through the
// recording backend with the length and peak level its parameter file asks for.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/SoundLibrary.h"
#include "engine/audio/WavFile.h"
#include "engine/scene/Scene.h"
#include "engine/storage/Paths.h"
#include "support/TempDir.h"

using namespace engine;

namespace {

// Reads the raw bytes without any translation. A file that cannot be opened gives an empty string,
// which is why the generator test checks the size before comparing.
std::string bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

Json paramsOf(const std::string& name) {
    return Json::parse(bytesOf(KNOCKOUT_SOURCE_DIR "/content/sfx/" + name + ".json"));
}

// name, shortest and longest length in seconds.
struct Effect {
    const char* name;
    double minLength, maxLength;
};
const Effect kEffects[] = {{"swing", 0.1, 0.3},     {"hit", 0.08, 0.3},       {"hit_heavy", 0.2, 0.6},
                           {"coin", 0.15, 0.4},     {"box_open", 0.5, 1.2},   {"level_up", 0.5, 1.0},
                           {"ui_click", 0.03, 0.1}, {"charge_release", 0.2, 0.5}, {"stage_music", 4.0, 20.0}};

class SoundFileTest : public ::testing::Test {
protected:
    // The saved directory is also where the tests find the build's own sound files, even after one
    // of them has pointed the library elsewhere.
    void SetUp() override { saved_ = Paths::archiveDir(); }
    void TearDown() override {
        // The directory is put back before the library is reset, so whatever loads next reads the
        // usual files.
        Paths::setArchiveDir(saved_);
        SoundLibrary::reset();
    }
    std::string saved_;
};

TEST_F(SoundFileTest, TheGeneratorWritesTheSameBytesOnEveryRun) {
    testing_support::TempDir first, second;
    for (const auto* dir : {&first, &second}) {
        const std::string cmd = std::string("python3 " KNOCKOUT_SOURCE_DIR "/tools/sfxgen/sfxgen.py --params ")
            + KNOCKOUT_SOURCE_DIR "/content/sfx --out " + dir->str() + " > /dev/null 2>&1";
        // The generator's output is thrown away, so its exit status is the only sign of failure.
        // The command is printed so that it can be run by hand.
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    }
    for (const Effect& e : kEffects) {
        const std::string name = std::string(e.name) + ".wav";
        const std::string a = bytesOf(first.file(name));
        // Two missing files would both read as empty and compare equal, so the size is checked
        // first.
        ASSERT_GT(a.size(), 1000u) << name;
        EXPECT_EQ(a, bytesOf(second.file(name))) << name;
        // The build's files must match as well, so a change to the parameters or the generator
        // needs the sounds rendered again.
        EXPECT_EQ(a, bytesOf(saved_ + "/sounds/" + name)) << name << " of the build";
    }
}

TEST_F(SoundFileTest, EachEffectPlaysFromItsFileWithItsLengthAndPeak) {
    SoundLibrary::reset();
    Scene scene;
    AudioSource* fx = scene.createObject("Sound")->addComponent<AudioSource>();
    scene.frame(1.0 / 60);
    RecordingAudioBackend& recorder = *scene.system<AudioSystem>().recorder();
    for (const Effect& e : kEffects) {
        SCOPED_TRACE(e.name);
        AudioClip file;
        std::string error;
        // Reads the file directly as well, so the library's clip is compared with the file and not
        // with itself.
        ASSERT_TRUE(WavFile::read(saved_ + "/sounds/" + e.name + ".wav", file, error)) << error;
        AudioClipPtr clip = SoundLibrary::find(e.name);
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->samples, file.samples) << "the library holds the rendered file";
        // Clearing before each effect leaves exactly one record to look at.
        recorder.clear();
        fx->playOneShot(clip, 1.0f);
        ASSERT_EQ(recorder.records().size(), 1u);
        const auto& r = recorder.records().front();
        EXPECT_GE(r.length, e.minLength);
        EXPECT_LE(r.length, e.maxLength);
        // A parameter file without a "peak" entry is held to 0.8.
        const double peak = paramsOf(e.name).value("peak", 0.8);
        EXPECT_NEAR(r.peak, peak, 0.002) << "normalised to the file's peak";
    }
    EXPECT_TRUE(SoundLibrary::find("stage_music")->loop) << "the music keeps its loop flag";
}

TEST_F(SoundFileTest, AMissingOrBrokenFileLeavesTheSynthesisedSound) {
    testing_support::TempDir data;
    std::filesystem::create_directories(data.file("sounds"));
    // Only hit.wav is written, with content that is not a usable sound, and coin.wav is left out.
    // The two names thus cover the broken file and the missing one.
    std::ofstream(data.file("sounds/hit.wav"), std::ios::binary) << "RIFF....WAVEjunk";
    // The directory is changed before the reset, so that the next find loads from the new place
    // and not from clips already held.
    Paths::setArchiveDir(data.str());
    SoundLibrary::reset();
    AudioClipPtr hit = SoundLibrary::find("hit"), coin = SoundLibrary::find("coin");
    ASSERT_TRUE(hit);
    ASSERT_TRUE(coin);
    AudioClip rendered;
    std::string error;
    ASSERT_TRUE(WavFile::read(saved_ + "/sounds/coin.wav", rendered, error)) << error;
    EXPECT_NE(coin->samples, rendered.samples) << "no file: the synthesised coin";
    EXPECT_GT(hit->length(), 0.03) << "a broken file: the synthesised hit";
    EXPECT_FALSE(WavFile::parse("RIFF\x10\0\0\0WAVEfmt ", rendered, error));
    EXPECT_FALSE(error.empty());
}

}  // namespace
