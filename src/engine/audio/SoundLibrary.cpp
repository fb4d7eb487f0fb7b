/*
 * Holds one process-wide map of clips by name, filled at first use in two passes: clips
 * synthesised from the JSON document, then .wav files that replace those of the same name. find,
 * names and add trigger that load, while loadDocument fills the map itself and marks it loaded so
 * the disk is left alone. The field codec resolves names through find, so reading a component's
 * JSON can be what starts the load.
 */
#include "engine/audio/SoundLibrary.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/audio/SoundSynth.h"
#include "engine/audio/WavFile.h"
#include "engine/core/Error.h"
#include "engine/core/Log.h"
#include "engine/storage/Paths.h"

namespace engine {
namespace {

struct LibraryState {
    std::map<std::string, AudioClipPtr> clips;
    bool loaded = false;
};

LibraryState& state() {
    static LibraryState s;
    return s;
}

// Collects errors instead of stopping, so a sound with a ContentError loses only itself. A
// document without a "sounds" object yields one error and no clips.
std::vector<std::string> fill(LibraryState& s, const Json& document) {
    std::vector<std::string> errors;
    if (!document.is_object() || !document.contains("sounds") || !document["sounds"].is_object()) {
        errors.push_back("sounds.json: expected { \"sounds\": { name: description } }");
        return errors;
    }
    for (const auto& [name, description] : document["sounds"].items()) {
        try {
            s.clips[name] = std::make_shared<const AudioClip>(SoundSynth::synthesise(name, description));
        } catch (const ContentError& e) {
            errors.push_back(e.what());
        }
    }
    return errors;
}

// The rendered sound files of the data folder (<archives>/sounds/<name>.wav) take the place of the
// synthesised clips of the same name; a file that cannot be read leaves the synthesised one.
void loadSoundFiles(LibraryState& s) {
    const std::filesystem::path dir = std::filesystem::path(Paths::archiveDir()) / "sounds";
    std::error_code ec;
    // Having no such folder is a normal case and ends the pass without a message.
    if (!std::filesystem::is_directory(dir, ec)) return;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
        if (entry.is_regular_file(ec) && entry.path().extension() == ".wav") files.push_back(entry.path());
    // Directory iteration has no defined order; sorting makes loading and log messages the same on
    // each run.
    std::sort(files.begin(), files.end());
    for (const auto& path : files) {
        auto clip = std::make_shared<AudioClip>();
        std::string error;
        if (!WavFile::read(path.string(), *clip, error)) {
            logError("{}: {}; the synthesised sound stays", path.string(), error);
            continue;
        }
        // The description decides about looping: a replaced clip passes its flag on, so rendered
        // music still loops.
        if (auto old = s.clips.find(clip->name); old != s.clips.end()) clip->loop = old->second->loop;
        s.clips[clip->name] = std::move(clip);
    }
}

void ensureLoaded() {
    LibraryState& s = state();
    if (s.loaded) return;
    // Set before the work, so a missing or broken file is reported once and not retried at each
    // lookup until reset.
    s.loaded = true;
    const std::string file = Paths::content("sounds.json");
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        logWarn("no sound library at {}: only rendered sound files play", file);
    } else {
        std::stringstream text;
        text << in.rdbuf();
        // The arguments turn exceptions off and allow comments; a syntax error comes back as a
        // discarded value.
        const Json doc = Json::parse(text.str(), nullptr, false, true);
        if (doc.is_discarded())
            logError("{}: not valid JSON; no sounds synthesised", file);
        else
            for (const std::string& e : fill(s, doc)) logError("{}: {}", file, e);
    }
    // Runs even when the JSON gave nothing, and after fill, because it replaces clips and takes
    // over their loop flags.
    loadSoundFiles(s);
}

}  // namespace

AudioClipPtr SoundLibrary::find(const std::string& name) {
    ensureLoaded();
    auto& clips = state().clips;
    auto it = clips.find(name);
    return it == clips.end() ? nullptr : it->second;
}

std::vector<std::string> SoundLibrary::names() {
    ensureLoaded();
    std::vector<std::string> out;
    for (const auto& [n, c] : state().clips) out.push_back(n);
    return out;
}

// Reads neither the content file nor the rendered sounds, so the library holds just what the
// document describes.
std::vector<std::string> SoundLibrary::loadDocument(const Json& document) {
    LibraryState& s = state();
    s.clips.clear();
    s.loaded = true;
    return fill(s, document);
}

void SoundLibrary::add(AudioClipPtr clip) {
    // Loading first matters: a later load could overwrite the added clip with one of the same
    // name.
    ensureLoaded();
    if (clip) state().clips[clip->name] = std::move(clip);
}

// Clips still held by components stay alive through their shared pointers.
void SoundLibrary::reset() {
    state().clips.clear();
    state().loaded = false;
}

void FieldCodec<AudioClipPtr>::read(const nlohmann::json& j, AudioClipPtr& out, ReadContext& ctx) {
    // Cleared first, so null and the empty string both leave no clip.
    out.reset();
    if (j.is_null()) return;
    if (!j.is_string()) ctx.fail("expected a sound name \"sound:<name>\"");
    std::string name = j.get<std::string>();
    if (name.empty()) return;
    // Searching backwards from position 0 tests the prefix only: "sound:hit" becomes "hit", and a
    // plain "hit" stays.
    if (name.rfind("sound:", 0) == 0) name = name.substr(6);
    out = SoundLibrary::find(name);
    if (!out) ctx.fail("unknown sound \"" + name + "\"");
}

// Writes the form that read accepts, with null for no clip.
nlohmann::json FieldCodec<AudioClipPtr>::write(const AudioClipPtr& clip) {
    return clip ? nlohmann::json("sound:" + clip->name) : nlohmann::json(nullptr);
}

}  // namespace engine
