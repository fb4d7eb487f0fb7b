#pragma once
// Synthesises sound clips from a handful of parameters, so that the game ships no recorded audio.
//
// A sound is one layer or { "layers": [ ... ] } mixed together. A layer:
//   wave      "sine" | "square" | "triangle" | "saw" | "noise"
//   freq      start frequency in Hz, or [start, end] for a pitch sweep (exponential)
//   duration  seconds;  delay  seconds of silence before the layer (default 0)
//   attack, decay, sustain (level 0..1), release   the envelope, in seconds
//   noise     0..1 of white noise mixed into the tone;  lowpass 0..1 smoothing of the result
//   vibrato   [rate Hz, depth in semitones];  duty   pulse width of "square" (default 0.5)
//   volume    0..1 (default 1)
// A tune: { "tempo": bpm, "notes": [["C5", beats], ["-", beats] (rest), ...], "wave": ..., envelope
// fields per note, "loop": true }.
// Noise is deterministic (a fixed generator per sound), so the same content gives the same samples.
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/scene/Registry.h"

namespace engine {

class SoundSynth {
public:
    static constexpr int kSampleRate = 44100;
    // Throws ContentError naming the sound and the parameter at fault.
    static AudioClip synthesise(const std::string& name, const Json& description, int sampleRate = kSampleRate);
    // Frequency in Hz of a note name such as "A4", "C#5", "Eb3"; throws ContentError when malformed.
    static double noteFrequency(const std::string& note);
};

}  // namespace engine
