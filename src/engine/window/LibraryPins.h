#pragma once
// Sanitizer builds only: keeps every shared library loaded so far in memory until the process ends.
// SDL and Mesa unload the GL driver and D-Bus when the window closes; a leak inside an unloaded
// library is reported with no module name, so it could be neither read nor told apart from the
// game's own. Pinned, each report names its library. Does nothing in other builds.
namespace engine {

void pinLoadedLibrariesForLeakReports();

}  // namespace engine
