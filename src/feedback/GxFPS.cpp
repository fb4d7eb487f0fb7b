/*
 * Smooths the frame time and writes its reciprocal to the text, trimmed by formatNumber.
 */
#include "feedback/GxFPS.h"

#include <cmath>
#include <cstdio>

#include "engine/time/Clock.h"

namespace game {

KNOCKOUT_COMPONENT(GxFPS);

void GxFPS::update() {
    // Each frame closes a tenth of the gap: from 0.020, a 0.030 s frame gives 0.021.
    deltaTime += (engine::Time::deltaTime() - deltaTime) * 0.1f;
    // A frozen clock (time scale 0) leaves no frame time to show.
    if (!textFps || deltaTime <= 0) return;
    textFps->setText(formatNumber(1.0f / deltaTime));
}

std::string GxFPS::formatNumber(float value) {
    if (!std::isfinite(value)) return "0";
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%.2f", static_cast<double>(value));
    std::string s = buffer;
    while (!s.empty() && s.back() == '0') s.pop_back();
    // A value of 60 is down to "60." here; the point kept the loop from eating the zero of 60.
    if (!s.empty() && s.back() == '.') s.pop_back();
    if (s == "-0") s = "0";
    return s;
}

}  // namespace game
