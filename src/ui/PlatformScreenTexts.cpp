/*
 * Hands the video presenter a text lookup that fetches the localisation service on each call, so
 * installing it during static initialisation does not need the service to exist yet.
 */
#include "ui/PlatformScreenTexts.h"

#include "engine/vendor/VideoPresenter.h"
#include "ui/GxLocalization.h"

namespace game {

void installPlatformScreenTexts() {
    engine::vendor::VideoPresenter::setTextSource([](const std::string& id, const std::string& fallback) {
        const GxLocalization* loc = GxLocalization::instance.get();
        return loc ? loc->getCurLanguageString("lang", id).value_or(fallback) : fallback;
    });
}

namespace {
const bool installed = [] {
    installPlatformScreenTexts();
    return true;
}();
}  // namespace

}  // namespace game
