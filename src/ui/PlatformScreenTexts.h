#pragma once
// The platform screens (the rewarded-video stand-in, the leaderboard screen) speak the game's
// language: their texts come from the "lang" table through the localisation service. Installed once
// at start-up; a missing service or id leaves the screen's English fallback.
namespace game {

void installPlatformScreenTexts();

}  // namespace game
