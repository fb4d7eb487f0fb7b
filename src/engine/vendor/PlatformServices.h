#pragma once
// Operations over all the local platform services at once.
namespace engine::vendor {

// Waits for every service thread, then forgets all state and answers in flight: ads, games service,
// analytics, sign-in, the video overlay and the main-thread queue (tests, between cases).
void resetPlatformServices();

}  // namespace engine::vendor
