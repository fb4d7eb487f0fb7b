#pragma once
// The vibrator on the other phone platform: not driven, every operation does nothing.
namespace game {

class VibIos {
public:
    static void init() {}
    static void playShort() {}
    static void playContinuous(float /*time*/) {}
};

}  // namespace game
