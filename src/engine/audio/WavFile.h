#pragma once
// Reads a RIFF/WAVE file of 8-, 16- or 24-bit integer or 32-bit float PCM (any channel count, mixed
// down to mono) into an AudioClip named after the file's stem.
#include <string>

#include "engine/audio/AudioClip.h"

namespace engine {

class WavFile {
public:
    // False with `error` set when the file cannot be read or is not a PCM wave it understands.
    static bool read(const std::string& path, AudioClip& out, std::string& error);
    static bool parse(const std::string& bytes, AudioClip& out, std::string& error);
};

}  // namespace engine
