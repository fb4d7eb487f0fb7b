/*
 * Turns the bytes of a WAVE file into mono float samples. read loads the whole file and names the
 * clip, then parse walks the chunks, noting the format and the position of the sample data.
 * Conversion starts only after the walk, so the "fmt " and "data" chunks may come in either order.
 * parse leaves the clip untouched until every check has passed; a failure returns false with the
 * reason in the error text.
 */
#include "engine/audio/WavFile.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace engine {

namespace {

// Assembles a little-endian value. Each byte goes through uint8_t first, because a signed char of
// 0xFF would extend its sign over the higher bits. The caller must make sure that all four bytes
// exist.
uint32_t u32(const std::string& b, size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(b[at])) | static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24;
}
uint16_t u16(const std::string& b, size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
}

// Integer samples are divided by half their range, giving -1 up to just under 1: a 16-bit 16384
// becomes 0.5. Float samples pass through unscaled and unclamped.
float sampleAt(const std::string& b, size_t at, int bits, bool isFloat) {
    if (isFloat) {
        float f;
        std::memcpy(&f, b.data() + at, 4);
        return f;
    }
    switch (bits) {
        // 8-bit samples are unsigned with silence at 128: 0 gives -1, 128 gives 0.
        case 8: return (static_cast<float>(static_cast<uint8_t>(b[at])) - 128.0f) / 128.0f;
        case 16: return static_cast<float>(static_cast<int16_t>(u16(b, at))) / 32768.0f;
        default: {
            int32_t v = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint8_t>(b[at])) |
                                     static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 8 |
                                     static_cast<uint32_t>(static_cast<uint8_t>(b[at + 2])) << 16);
            // Extends the sign of the 24-bit value: 0xFFFFFF is 16777215, less 16777216 gives -1.
            if (v & 0x800000) v -= 0x1000000;
            return static_cast<float>(v) / 8388608.0f;
        }
    }
}

}  // namespace

bool WavFile::parse(const std::string& b, AudioClip& out, std::string& error) {
    if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0) {
        error = "not a RIFF/WAVE file";
        return false;
    }
    int channels = 0, bits = 0, format = 0;
    uint32_t rate = 0;
    size_t dataAt = 0, dataSize = 0;
    // A chunk needs its 8-byte header to be looked at, so a shorter tail is ignored.
    for (size_t at = 12; at + 8 <= b.size();) {
        const std::string id = b.substr(at, 4);
        const size_t size = u32(b, at + 4);
        const size_t body = at + 8;
        // The loop condition keeps body within the file, so this subtraction cannot wrap.
        if (size > b.size() - body) {
            error = "chunk \"" + id + "\" runs past the end of the file";
            return false;
        }
        if (id == "fmt " && size >= 16) {
            format = u16(b, body);
            channels = u16(b, body + 2);
            rate = u32(b, body + 4);
            bits = u16(b, body + 14);
        } else if (id == "data") {
            dataAt = body;
            dataSize = size;
        }
        // Chunks are padded to an even length and the pad byte is not counted in size: a body at
        // 20 with size 5 puts the next header at 26.
        at = body + size + (size & 1);
    }
    // Format 1 is integer PCM and 3 is IEEE float. Without a usable "fmt " chunk both format and
    // bits are still 0, which the next test rejects.
    const bool isFloat = format == 3 && bits == 32;
    if (!(format == 1 && (bits == 8 || bits == 16 || bits == 24)) && !isFloat) {
        error = "unsupported sample format " + std::to_string(format) + " with " + std::to_string(bits) + " bits";
        return false;
    }
    if (channels < 1 || rate < 1000 || rate > 192000) {
        error = "bad channel count or sample rate";
        return false;
    }
    // Zero can stand for "not found" because a chunk body never starts before byte 20.
    if (!dataAt) {
        error = "no data chunk";
        return false;
    }
    const size_t frameBytes = static_cast<size_t>(channels) * static_cast<size_t>(bits / 8);
    // Rounds down, dropping an incomplete last frame: 10 bytes of 16-bit stereo make 2 frames. The
    // checks above keep the divisor from being zero.
    const size_t frames = dataSize / frameBytes;
    out.sampleRate = static_cast<int>(rate);
    out.samples.assign(frames, 0.0f);
    for (size_t f = 0; f < frames; ++f) {
        float sum = 0;
        for (int c = 0; c < channels; ++c)
            sum += sampleAt(b, dataAt + f * frameBytes + static_cast<size_t>(c) * static_cast<size_t>(bits / 8), bits, isFloat);
        // Averaging instead of adding keeps the mix within the range of its channels: 0.5 and
        // -0.25 give 0.125.
        out.samples[f] = sum / static_cast<float>(channels);
    }
    return true;
}

bool WavFile::read(const std::string& path, AudioClip& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot be read";
        return false;
    }
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    out.name = std::filesystem::path(path).stem().string();
    return parse(bytes, out, error);
}

}  // namespace engine
