/*
 * Tests sound from its JSON parameters to the voices that play it. SoundSynth turns parameters
 * into the samples of an AudioClip, SoundLibrary keeps such clips under their names, and an
 * AudioSource plays them through the scene's AudioSystem into a backend. Most playback checks read
 * a recording backend, which notes each play instead of sounding it, and one test runs the real
 * mixer. The library is shared by the whole process, so the fixtures that fill it empty it again
 * in TearDown.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/SoundLibrary.h"
#include "engine/audio/SoundSynth.h"
#include "engine/core/Error.h"
#include "engine/scene/Scene.h"

using namespace engine;

namespace {

// Counts sign changes between neighbours in [from, to), with to cut to the end of the samples.
// Zero counts as positive, so 0.2, -0.1, 0, 0.3 gives two changes. A plain tone crosses twice per
// cycle.
int zeroCrossings(const std::vector<float>& s, size_t from, size_t to) {
    int n = 0;
    for (size_t i = from + 1; i < to && i < s.size(); ++i)
        if ((s[i - 1] < 0) != (s[i] < 0)) ++n;
    return n;
}

TEST(SoundSynthTest, ToneHasItsPitchLengthAndEnvelope) {
    const AudioClip c = SoundSynth::synthesise("beep", Json::parse(R"({"freq": 440, "duration": 0.5})"));
    // Half a second at 44100 samples per second is 22050 samples. A 440 Hz tone has 220 cycles in
    // that time, and with two crossings each this gives the 440 expected below.
    ASSERT_EQ(c.samples.size(), 22050u);
    EXPECT_NEAR(zeroCrossings(c.samples, 0, c.samples.size()), 440, 3);
    EXPECT_NEAR(c.samples.front(), 0.0f, 1e-3);
    float peak = 0;
    for (float s : c.samples) peak = std::max(peak, std::abs(s));
    EXPECT_GT(peak, 0.9f);
    EXPECT_LE(peak, 1.0f);
    EXPECT_LT(std::abs(c.samples.back()), 0.02f) << "the release fades to silence";
}

TEST(SoundSynthTest, PitchSweepFallsAndNoiseIsRepeatable) {
    const Json sweep = Json::parse(R"({"wave": "square", "freq": [800, 200], "duration": 1.0, "noise": 0.2})");
    // The same name and parameters must give identical samples, noise included. The third clip
    // differs in name only and must still come out different, so the name takes part in the noise.
    const AudioClip a = SoundSynth::synthesise("hit", sweep), b = SoundSynth::synthesise("hit", sweep);
    const AudioClip other = SoundSynth::synthesise("hit2", sweep);
    // Compares the first and last 0.1 s, 4410 samples each. Pitch alone gives about 160 crossings
    // near 800 Hz and 40 near 200 Hz. The test asks only for more than double, because the noise
    // adds crossings of its own.
    const int early = zeroCrossings(a.samples, 0, 4410), late = zeroCrossings(a.samples, 39690, 44100);
    EXPECT_GT(early, late * 2);
    EXPECT_EQ(a.samples, b.samples);
    EXPECT_NE(a.samples, other.samples);
}

TEST(SoundSynthTest, TunesFollowTempoAndLoopFlag) {
    const AudioClip t = SoundSynth::synthesise(
        "tune", Json::parse(R"({"tempo": 120, "loop": true, "notes": [["C5", 1], ["-", 1], ["E5", 2]]})"));
    // At tempo 120 a beat lasts 0.5 s, so 1 + 1 + 2 beats make 2 s. The rest is the second beat,
    // samples 22050 to 44100, and the loop below stays a little inside both ends.
    EXPECT_NEAR(t.length(), 2.0, 1e-3);
    EXPECT_TRUE(t.loop);
    // The rest between the notes is silent.
    for (size_t i = 22100; i < 44000; i += 97) EXPECT_EQ(t.samples[i], 0.0f);
    EXPECT_NEAR(SoundSynth::noteFrequency("A4"), 440.0, 1e-9);
    // C5 is three semitones above A4: 440 * 2^(3/12) = 523.25. Bb3 is eleven below: 440 *
    // 2^(-11/12) = 233.08.
    EXPECT_NEAR(SoundSynth::noteFrequency("C5"), 523.2511, 1e-3);
    EXPECT_NEAR(SoundSynth::noteFrequency("Bb3"), 233.0819, 1e-3);
    EXPECT_THROW(SoundSynth::noteFrequency("H4"), ContentError);
}

TEST(SoundSynthTest, BadParametersNameTheSoundAndTheField) {
    // Each pair holds the parameters and a piece of text that the error must contain.
    const char* cases[][2] = {{R"({"wave": "pluck"})", "unknown wave"},
                              {R"({"freq": -5})", "\"freq\""},
                              {R"({"duration": "long"})", "\"duration\""},
                              {R"({"sustain": 2})", "\"sustain\" out of range"},
                              {R"({"layers": []})", "\"layers\""},
                              {R"({"notes": [["C5"]]})", "a note is"},
                              {R"({"loop": 1})", "\"loop\""},
                              {R"([1, 2])", "expected an object"}};
    for (const auto& c : cases) {
        try {
            SoundSynth::synthesise("thud", Json::parse(c[0]));
            ADD_FAILURE() << c[0] << " was accepted";
        } catch (const ContentError& e) {
            // The message has to carry the sound's name as well as the field, so that an author
            // can find the entry in a file of many sounds. An exception of another type is not
            // caught here and fails the test.
            const std::string what = e.what();
            EXPECT_NE(what.find("thud"), std::string::npos) << what;
            EXPECT_NE(what.find(c[1]), std::string::npos) << c[0] << " -> " << what;
        }
    }
}

class SoundLibraryTest : public ::testing::Test {
protected:
    void TearDown() override { SoundLibrary::reset(); }
};

TEST_F(SoundLibraryTest, GameSoundsAllSynthesiseFromContent) {
    // Clears whatever an earlier test loaded, so the names are looked up in the game's own
    // content.
    SoundLibrary::reset();
    for (const char* name : {"hit", "hit_heavy", "swing", "coin", "explosion", "ui_click", "level_up", "result_tune"}) {
        AudioClipPtr clip = SoundLibrary::find(name);
        ASSERT_TRUE(clip) << name;
        EXPECT_GT(clip->length(), 0.03) << name;
    }
    EXPECT_TRUE(SoundLibrary::find("result_tune")->loop);
    EXPECT_FALSE(SoundLibrary::find("hit")->loop);
}

TEST_F(SoundLibraryTest, ABadSoundIsReportedAndTheOthersStay) {
    // Errors come back as a list and nothing is thrown, so one bad entry does not stop the rest
    // from loading. The bad name is then simply not found.
    const auto errors = SoundLibrary::loadDocument(Json::parse(
        R"({"sounds": {"good": {"freq": 300, "duration": 0.1}, "bad": {"wave": "kazoo"}}})"));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("bad"), std::string::npos);
    EXPECT_TRUE(SoundLibrary::find("good"));
    EXPECT_FALSE(SoundLibrary::find("bad"));
}

TEST_F(SoundLibraryTest, FieldsReadSoundNamesAndRejectUnknownOnes) {
    SoundLibrary::loadDocument(Json::parse(R"({"sounds": {"pop": {"freq": 300, "duration": 0.1}}})"));
    ReadContext ctx;
    ctx.file = "panel.json";
    AudioClipPtr clip;
    FieldCodec<AudioClipPtr>::read(Json("sound:pop"), clip, ctx);
    ASSERT_TRUE(clip);
    EXPECT_EQ(FieldCodec<AudioClipPtr>::write(clip), Json("sound:pop"));
    // The clip still holds "pop" here, which shows that null empties the field and does not leave
    // it as it was.
    FieldCodec<AudioClipPtr>::read(Json(nullptr), clip, ctx);
    EXPECT_FALSE(clip);
    EXPECT_THROW(FieldCodec<AudioClipPtr>::read(Json("sound:nope"), clip, ctx), ContentError);
}

class AudioSourceTest : public ::testing::Test {
protected:
    // The document is loaded before the first find, because the clips are looked up by name. Both
    // sources sit on one object, and one frame is run before any test uses them.
    void SetUp() override {
        SoundLibrary::loadDocument(Json::parse(R"({"sounds": {
            "hit": {"freq": 300, "duration": 0.2}, "coin": {"freq": 900, "duration": 0.1},
            "tune": {"tempo": 120, "loop": true, "notes": [["C5", 2]]}}})"));
        GameObject* o = scene.createObject("Sound");
        fx = o->addComponent<AudioSource>();
        music = o->addComponent<AudioSource>();
        music->clip = SoundLibrary::find("tune");
        music->loop = true;
        scene.frame(1.0 / 60);
    }
    void TearDown() override { SoundLibrary::reset(); }
    // Relies on the scene's AudioSystem running with the recording backend.
    RecordingAudioBackend& recorder() { return *scene.system<AudioSystem>().recorder(); }

    Scene scene;
    AudioSource* fx = nullptr;
    AudioSource* music = nullptr;
};

TEST_F(AudioSourceTest, OneShotsInTheSameFrameAreAllRecordedWithTheirVolume) {
    // The source's volume multiplies that of each shot: 0.5 * 0.8 = 0.4 for the first and 0.5 *
    // 1.0 = 0.5 for the second.
    fx->setVolume(0.5f);
    scene.frame(1.0 / 60);
    fx->playOneShot(SoundLibrary::find("hit"), 0.8f);
    fx->playOneShot(SoundLibrary::find("hit"), 1.0f);
    fx->playOneShot(SoundLibrary::find("coin"));
    // An empty clip is accepted and leaves no record, so three records are expected from four
    // calls.
    fx->playOneShot(nullptr);
    // Records are picked by frame number, so no frame may run between the shots and this line.
    const auto frame = recorder().recordsInFrame(scene.clock().frameCount);
    ASSERT_EQ(frame.size(), 3u);
    EXPECT_EQ(frame[0].clip, "hit");
    EXPECT_FLOAT_EQ(frame[0].volume, 0.4f);
    EXPECT_FLOAT_EQ(frame[1].volume, 0.5f);
    EXPECT_EQ(frame[2].clip, "coin");
}

TEST_F(AudioSourceTest, MusicPlaysFromTheStartUntilStoppedAndTakesVolumeChanges) {
    music->setVolume(0.6f);
    music->play();
    EXPECT_TRUE(music->isPlaying());
    // 300 frames are 5 s, while the tune's two beats at tempo 120 last only 1 s.
    for (int i = 0; i < 300; ++i) scene.frame(1.0 / 60);
    EXPECT_TRUE(music->isPlaying()) << "a looping tune outlasts its clip";
    music->setVolume(0.2f);
    // The new volume has to reach the voice that is already sounding, found here through the last
    // record.
    EXPECT_FLOAT_EQ(recorder().volumeOf(recorder().records().back().voice), 0.2f);
    music->stop();
    EXPECT_FALSE(music->isPlaying());
    music->play();
    // Each play adds a record, and changing the volume adds none, so two plays give exactly two.
    EXPECT_EQ(recorder().countOf("tune"), 2u) << "each play starts from the beginning";
}

TEST_F(AudioSourceTest, OneShotVoicesEndAfterTheirClip) {
    // SetUp turned looping on, and a looping voice would never end.
    music->loop = false;
    music->clip = SoundLibrary::find("coin");
    music->play();
    EXPECT_TRUE(music->isPlaying());
    // Ten frames are about 0.17 s, longer than the 0.1 s coin.
    for (int i = 0; i < 10; ++i) scene.frame(1.0 / 60);
    EXPECT_FALSE(music->isPlaying());
}

TEST_F(AudioSourceTest, InactiveSourcesPlayNothing) {
    fx->gameObject()->setActive(false);
    fx->playOneShot(SoundLibrary::find("hit"));
    EXPECT_EQ(recorder().countOf("hit"), 0u);
}

// Guards against a peak remembered by clip address: once a clip is freed, a new one with other
// samples may sit at the same place, and its own peak must be recorded.
TEST(RecordingBackendTest, EachPlayRecordsThePeakOfTheClipPlayedEvenAtARecycledAddress) {
    RecordingAudioBackend recorder;
    auto clipOf = [](float level) {
        auto* c = new AudioClip;  // its own allocation, apart from the shared count
        c->name = "tone";
        // The largest value is negative, so the peak has to be taken from the absolute values.
        c->samples = {0.0f, -level, level * 0.5f, 0.0f};
        return AudioClipPtr(c);
    };
    AudioClipPtr loud = clipOf(0.9f);
    recorder.play(loud, 1, false);
    recorder.play(loud, 1, false);
    // These raw pointers are kept only to compare addresses. They are not followed, since the
    // clips behind them are freed in the loop.
    std::vector<const AudioClip*> seen{loud.get()};
    // Freed clips leave their memory to the next ones of the same size: some land at an old address.
    for (float level : {0.2f, 0.4f, 0.6f, 0.3f}) {
        // The old clip is released before the new one is allocated, so that its memory is free to
        // be handed out again. Assigning directly would build the new clip while the old one still
        // held its place.
        loud.reset();
        loud = clipOf(level);
        seen.push_back(loud.get());
        recorder.play(loud, 1, false);
    }
    ASSERT_EQ(recorder.records().size(), 6u);
    const std::vector<float> expected{0.9f, 0.9f, 0.2f, 0.4f, 0.6f, 0.3f};
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_FLOAT_EQ(recorder.records()[i].peak, expected[i]) << "play " << i;
    // The search starts after the first entry and looks for that first address again. If it never
    // came back, the peaks above would prove nothing, so the test fails.
    EXPECT_NE(std::find(seen.begin() + 1, seen.end(), seen[0]), seen.end()) << "no address was recycled: the test shows nothing";
}

TEST(MixerBackendTest, OverlappingClipsPlayOnTheDummyDevice) {
    std::string error;
    auto mixer = createMixerBackend(error);
    // Without any audio device there is nothing to mix, so the test is skipped, not failed.
    if (!mixer) GTEST_SKIP() << "no audio device at all: " << error;
    auto clip = std::make_shared<const AudioClip>(
        SoundSynth::synthesise("long", Json::parse(R"({"freq": 220, "duration": 2.0})")));
    // The same clip is played twice and must give two separate voices, so that stopping one leaves
    // the other sounding. At 2 s the clip outlasts the checks.
    const int a = mixer->play(clip, 0.5f, false), b = mixer->play(clip, 1.0f, false);
    EXPECT_GT(a, 0);
    EXPECT_GT(b, 0);
    EXPECT_NE(a, b);
    EXPECT_TRUE(mixer->isPlaying(a));
    EXPECT_TRUE(mixer->isPlaying(b));
    mixer->stop(a);
    EXPECT_FALSE(mixer->isPlaying(a));
    EXPECT_TRUE(mixer->isPlaying(b));
}

}  // namespace
