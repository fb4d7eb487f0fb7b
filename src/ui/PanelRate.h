#pragma once
// The rating prompt. The check point asks for it (openPanel); it opens only when the player has not
// rated yet and, unless forced, when showTerm seconds of game time have passed since the panel was
// created or last postponed. The window appears one second after the panel, with a scale-in. "Rate"
// sends the player to the store page and stores "israte", so the prompt never opens again; "later"
// postpones it.
//
//   UIManager::instance->panelRate->openPanel(forceOpen);   // the check point, when the player walks in
//   store link: Android "market://details?id=" + storePackageId; elsewhere the web page storePageUrl
#include <string>

#include "engine/animation/Animator.h"
#include "engine/scene/Component.h"
#include "engine/scene/Registry.h"
#include "engine/time/Routine.h"
#include "engine/widgets/Text.h"

namespace game {

class PanelRate : public engine::Component {
public:
    static inline const std::string keyIsRate = "israte";
    static inline const std::string marketLink = "market://details?id=";
    static constexpr float windowDelaySeconds = 1.0f;

    engine::Ref<engine::Text> textTitle;
    engine::Ref<engine::Text> textLater;
    engine::Ref<engine::Text> textRate;
    float showTerm = 3;
    // Game-clock time of the creation or of the last postponement.
    float lastShow = 0;
    engine::Ref<engine::GameObject> mainWindow;
    engine::Ref<engine::Animator> ani;
    std::string storePackageId;
    std::string storePageUrl;

    PanelRate();
    static void reflect(engine::Reflector<PanelRate>& r);

    // True when the prompt opened.
    bool openPanel(bool forceOpen);
    bool isRate() const;
    bool isShowTime() const;
    void requestShowMarket();
    void rateDone();
    void closePanel();
    // The address the rate button opens on the running platform.
    std::string storeLink() const;

    engine::Routine OnOpen();
};

}  // namespace game
