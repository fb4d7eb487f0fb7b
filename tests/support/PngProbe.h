#pragma once
// Reading back a screenshot in tests: the PNG's pixels and how much of a widget's screen rectangle
// is close to a colour.
#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/widgets/RectTransform.h"

namespace testing_support {

struct Png {
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    const uint8_t* at(int x, int y) const { return &rgba[(static_cast<size_t>(y) * w + x) * 4]; }
};

inline Png loadPng(const std::string& path) {
    Png p;
    int n = 0;
    if (stbi_uc* data = stbi_load(path.c_str(), &p.w, &p.h, &n, 4)) {
        p.rgba.assign(data, data + static_cast<size_t>(p.w) * p.h * 4);
        stbi_image_free(data);
    }
    return p;
}

inline float distanceTo(const uint8_t* px, const engine::Color& c) {
    return std::sqrt(std::pow(px[0] / 255.0f - c.r, 2.0f) + std::pow(px[1] / 255.0f - c.g, 2.0f) +
                     std::pow(px[2] / 255.0f - c.b, 2.0f));
}

// Share of the pixels inside a widget's screen rectangle within `tolerance` of a colour.
inline float shareNear(const Png& png, const engine::RectTransform& rt, const engine::Color& c, float tolerance) {
    engine::Vector2 lo(1e9f), hi(-1e9f);
    for (const engine::Vector2& v : rt.worldCorners()) lo = glm::min(lo, v), hi = glm::max(hi, v);
    int near = 0, total = 0;
    for (int y = std::max(0, static_cast<int>(lo.y) + 1); y < std::min(png.h, static_cast<int>(hi.y)); ++y)
        for (int x = std::max(0, static_cast<int>(lo.x) + 1); x < std::min(png.w, static_cast<int>(hi.x)); ++x) {
            ++total;
            if (distanceTo(png.at(x, png.h - 1 - y), c) < tolerance) ++near;
        }
    return total ? static_cast<float>(near) / total : 0.0f;
}

}  // namespace testing_support
