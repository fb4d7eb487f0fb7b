/*
 * Turns a JSON description into mono samples. renderPart walks the description: groups of layers
 * recurse, notes become a tune, and anything else is one layer. renderLayer adds each result into
 * a single shared buffer, which is limited to -1..1 only after everything is mixed. One noise
 * source, seeded from the sound's name, runs through the whole rendering, so equal input gives
 * equal samples, but adding or moving a noisy layer changes the noise of those after it. Invalid
 * fields end the work with a ContentError.
 */
#include "engine/audio/SoundSynth.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Error.h"

namespace engine {
namespace {

constexpr double kTwoPi = 6.283185307179586;

enum class Wave { Sine, Square, Triangle, Saw, Noise };

// Small deterministic noise source, seeded from the sound's name.
class NoiseSource {
public:
    explicit NoiseSource(const std::string& name) {
        // FNV-1a hash of the name.
        uint32_t h = 2166136261u;
        for (unsigned char c : name) h = (h ^ c) * 16777619u;
        // The xorshift steps in next map 0 to 0 for ever, so a zero hash is replaced by 1.
        state_ = h ? h : 1u;
    }
    // One xorshift step. The state is never 0, and dividing by 2^31 and subtracting 1 spreads it
    // over -1..1; a state of 2^31 gives 0.
    float next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return static_cast<float>(state_) / 2147483648.0f - 1.0f;
    }

private:
    uint32_t state_;
};

// Parameters of one rendered tone, with the values used for absent keys. Times are in seconds and
// frequencies in Hz. sustain is a level, not a time, and vibratoDepth is in semitones.
struct Layer {
    Wave wave = Wave::Sine;
    double freqStart = 440, freqEnd = 440;
    double duration = 0.2, delay = 0;
    double attack = 0.005, decay = 0.05, sustain = 0.7, release = 0.05;
    double noise = 0, lowpass = 0, duty = 0.5;
    double vibratoRate = 0, vibratoDepth = 0;
    double volume = 1;
};

class Reader {
public:
    Reader(const std::string& sound) : sound_(sound) {}
    [[noreturn]] void fail(const std::string& what) const {
        throw ContentError("sound \"" + sound_ + "\": " + what);
    }
    double number(const Json& j, const char* key, double fallback, double lo, double hi) const {
        if (!j.contains(key)) return fallback;
        if (!j[key].is_number()) fail(std::string("\"") + key + "\" must be a number");
        const double v = j[key].get<double>();
        // Written as a negated range test so that NaN, which fails every comparison, is rejected
        // too. The fallback is returned unchecked.
        if (!(v >= lo && v <= hi)) fail(std::string("\"") + key + "\" out of range");
        return v;
    }
    Wave wave(const Json& j) const {
        if (!j.contains("wave")) return Wave::Sine;
        if (!j["wave"].is_string()) fail("\"wave\" must be a string");
        const std::string w = j["wave"].get<std::string>();
        if (w == "sine") return Wave::Sine;
        if (w == "square") return Wave::Square;
        if (w == "triangle") return Wave::Triangle;
        if (w == "saw") return Wave::Saw;
        if (w == "noise") return Wave::Noise;
        fail("unknown wave \"" + w + "\"");
    }
    // Starts from the defaults and overwrites only the keys present, which is how layers and tunes
    // pass settings down.
    Layer layer(const Json& j, const Layer& defaults) const {
        if (!j.is_object()) fail("a layer must be an object");
        Layer l = defaults;
        l.wave = j.contains("wave") ? wave(j) : defaults.wave;
        if (j.contains("freq")) {
            const Json& f = j["freq"];
            if (f.is_number()) {
                l.freqStart = l.freqEnd = f.get<double>();
            } else if (f.is_array() && f.size() == 2 && f[0].is_number() && f[1].is_number()) {
                l.freqStart = f[0].get<double>();
                l.freqEnd = f[1].get<double>();
            } else {
                fail("\"freq\" must be a number or [start, end]");
            }
            // Both ends must be above 0 because renderLayer divides by the start and raises their
            // ratio to a power.
            if (!(l.freqStart > 0 && l.freqEnd > 0 && l.freqStart < 20000 && l.freqEnd < 20000))
                fail("\"freq\" out of range");
        }
        // The lower bound keeps renderLayer from dividing by a zero duration.
        l.duration = number(j, "duration", l.duration, 0.001, 30);
        l.delay = number(j, "delay", l.delay, 0, 30);
        l.attack = number(j, "attack", l.attack, 0, 30);
        l.decay = number(j, "decay", l.decay, 0, 30);
        l.sustain = number(j, "sustain", l.sustain, 0, 1);
        l.release = number(j, "release", l.release, 0, 30);
        l.noise = number(j, "noise", l.noise, 0, 1);
        l.lowpass = number(j, "lowpass", l.lowpass, 0, 1);
        l.duty = number(j, "duty", l.duty, 0.01, 0.99);
        l.volume = number(j, "volume", l.volume, 0, 4);
        if (j.contains("vibrato")) {
            const Json& v = j["vibrato"];
            if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number())
                fail("\"vibrato\" must be [rate, depth]");
            l.vibratoRate = v[0].get<double>();
            l.vibratoDepth = v[1].get<double>();
        }
        return l;
    }

private:
    std::string sound_;
};

// Level at t seconds: up to 1 in the attack, down to sustain in the decay, then held, and falling
// to 0 over the release at the end. With the default layer (0.2 s long), t = 0.0025 gives 0.5, t =
// 0.03 gives 0.85 and t = 0.175 gives 0.35. A zero attack or decay skips its branch, so neither
// divides by zero.
double envelope(const Layer& l, double t) {
    double e;
    if (t < l.attack)
        e = t / l.attack;
    else if (t < l.attack + l.decay)
        e = 1.0 - (1.0 - l.sustain) * (t - l.attack) / l.decay;
    else
        e = l.sustain;
    const double releaseStart = l.duration - l.release;
    // In a short sound the release can overlap the attack or decay. Taking the lower of the two
    // keeps the level from jumping up when the release begins.
    if (l.release > 0 && t > releaseStart) e = std::min(e, l.sustain * (l.duration - t) / l.release);
    return std::max(0.0, e);
}

// phase is the position within one period, from 0 up to 1. The triangle runs from -1 at phase 0 to
// 1 at 0.5 and back; a square with duty 0.25 is high for the first quarter. Noise ignores the
// phase.
float waveSample(Wave w, double phase, double duty, NoiseSource& noise) {
    switch (w) {
        case Wave::Sine: return static_cast<float>(std::sin(kTwoPi * phase));
        case Wave::Square: return phase < duty ? 1.0f : -1.0f;
        case Wave::Triangle: return static_cast<float>(1.0 - 4.0 * std::abs(phase - 0.5));
        case Wave::Saw: return static_cast<float>(2.0 * phase - 1.0);
        case Wave::Noise: return noise.next();
    }
    return 0;
}

void renderLayer(const Layer& l, std::vector<float>& out, int rate, NoiseSource& noise) {
    const size_t first = static_cast<size_t>(l.delay * rate);
    const size_t count = static_cast<size_t>(l.duration * rate);
    // Only grows the buffer, so a short layer does not cut the tail of a longer one already mixed
    // in.
    if (out.size() < first + count) out.resize(first + count, 0.0f);
    double phase = 0;
    float filtered = 0;
    // Factor of a one-pole low-pass filter. lowpass 0 gives 1 and passes the signal unchanged;
    // lowpass 1 gives 0.02, so the output moves 2% towards the input per sample. It never reaches
    // 0, which would silence the layer.
    const float smoothing = static_cast<float>(1.0 - l.lowpass * 0.98);
    const double ratio = l.freqEnd / l.freqStart;
    for (size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / rate;
        // The glide is exponential, covering equal musical intervals in equal times: from 220 to
        // 70 Hz it passes about 124 Hz halfway, not 145.
        double f = l.freqStart * std::pow(ratio, t / l.duration);
        // A depth of 12 swings the pitch an octave up and down, a depth of 1 by a semitone.
        if (l.vibratoDepth != 0) f *= std::pow(2.0, l.vibratoDepth * std::sin(kTwoPi * l.vibratoRate * t) / 12.0);
        // Summing the phase step by step keeps the wave continuous while the frequency changes.
        // Dropping the whole part below keeps it in the range waveSample expects.
        phase += f / rate;
        phase -= std::floor(phase);
        float s = waveSample(l.wave, phase, l.duty, noise);
        // A blend, not an addition: noise 0.4 leaves 60% of the wave.
        if (l.noise > 0) s = static_cast<float>(s * (1.0 - l.noise) + noise.next() * l.noise);
        filtered += smoothing * (s - filtered);
        out[first + i] += static_cast<float>(filtered * envelope(l, t) * l.volume);
    }
}

// Plays the notes one after another, each as a layer of its own. At tempo 120 a beat is 0.5 s, so
// ["C5", 2] lasts 1 s.
void renderTune(const Reader& reader, const Json& j, const Layer& defaults, std::vector<float>& out, int rate,
                NoiseSource& noise) {
    const double tempo = reader.number(j, "tempo", 120, 20, 1200);
    const double beat = 60.0 / tempo;
    if (!j["notes"].is_array()) reader.fail("\"notes\" must be a list");
    // Wave, envelope, volume and the like come from the tune and are shared by its notes;
    // frequency, delay and duration are set per note.
    Layer base = reader.layer(j, defaults);
    double at = base.delay;
    for (const Json& n : j["notes"]) {
        if (!n.is_array() || n.size() != 2 || !n[0].is_string() || !n[1].is_number())
            reader.fail("a note is [\"C5\", beats]");
        const double length = n[1].get<double>() * beat;
        const std::string name = n[0].get<std::string>();
        // "-" is a rest: nothing is rendered, but the time still advances.
        if (name != "-") {
            Layer note = base;
            note.freqStart = note.freqEnd = SoundSynth::noteFrequency(name);
            note.delay = at;
            note.duration = length;
            renderLayer(note, out, rate, noise);
        }
        at += length;
    }
    // A rest at the end renders nothing, so the buffer is extended here; otherwise a looping tune
    // would restart too early.
    if (out.size() < static_cast<size_t>(at * rate)) out.resize(static_cast<size_t>(at * rate), 0.0f);
}

void renderPart(const Reader& reader, const Json& j, const Layer& defaults, std::vector<float>& out, int rate,
                NoiseSource& noise) {
    if (j.contains("layers")) {
        if (!j["layers"].is_array() || j["layers"].empty()) reader.fail("\"layers\" must be a non-empty list");
        Layer inherited = defaults;
        // Group volumes multiply through nested groups: 0.5 inside 0.5 gives 0.25. For a single
        // layer the result is a default: it applies when the layer has no volume of its own and is
        // replaced when it has one.
        inherited.volume = reader.number(j, "volume", 1, 0, 4) * defaults.volume;
        for (const Json& part : j["layers"]) renderPart(reader, part, inherited, out, rate, noise);
    } else if (j.contains("notes")) {
        renderTune(reader, j, defaults, out, rate, noise);
    } else {
        renderLayer(reader.layer(j, defaults), out, rate, noise);
    }
}

}  // namespace

double SoundSynth::noteFrequency(const std::string& note) {
    // Indexed by letter from A, while the values count semitones up from C, where an octave
    // begins.
    static const int semitone[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G from C
    if (note.size() < 2 || note[0] < 'A' || note[0] > 'G') throw ContentError("bad note \"" + note + "\"");
    int n = semitone[note[0] - 'A'];
    size_t i = 1;
    if (note[i] == '#') n += 1, ++i;
    else if (note[i] == 'b') n -= 1, ++i;
    // Exactly one octave digit must follow the letter and optional accidental, and end the name;
    // "C#" and "C10" are both refused.
    if (i >= note.size() || !std::isdigit(static_cast<unsigned char>(note[i])) || i + 1 != note.size())
        throw ContentError("bad note \"" + note + "\"");
    const int octave = note[i] - '0';
    // Distance in semitones from A4, which is 9 above C4. C5 gives 12 + 0 - 9 = 3, so 440 *
    // 2^(3/12), about 523.25 Hz; A4 gives 0 and exactly 440.
    const int fromA4 = (octave - 4) * 12 + n - 9;
    return 440.0 * std::pow(2.0, fromA4 / 12.0);
}

AudioClip SoundSynth::synthesise(const std::string& name, const Json& description, int sampleRate) {
    Reader reader(name);
    if (!description.is_object()) reader.fail("expected an object");
    AudioClip clip;
    clip.name = name;
    clip.sampleRate = sampleRate;
    NoiseSource noise(name);
    Layer defaults;
    renderPart(reader, description, defaults, clip.samples, sampleRate, noise);
    // Overlapping layers add up and may pass 1, so the limit is applied to the finished mix.
    for (float& s : clip.samples) s = std::clamp(s, -1.0f, 1.0f);
    // Read from the top level of the description; a "loop" key inside a layer has no effect.
    if (description.contains("loop")) {
        if (!description["loop"].is_boolean()) reader.fail("\"loop\" must be true or false");
        clip.loop = description["loop"].get<bool>();
    }
    return clip;
}

}  // namespace engine
