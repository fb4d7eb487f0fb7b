#pragma once
// The UI root of the play scene: every part reaches the panels through UIManager::instance. When it
// is created it becomes the instance and fills every localised label under textRoot from the table
// set "lang". On Android, holding the back key quits the application.
//
// The panel fields are the one panel of each kind in the scene, set there and never reassigned.
// A panel whose class is not part of the build yet stays empty (and unknown to scene files); every
// use tests for that.
#include "engine/scene/Component.h"
#include "engine/scene/Registry.h"
#include "engine/widgets/RectTransform.h"
#include "ui/PanelBase.h"
#include "ui/PanelDead.h"
#include "ui/PanelFade.h"
#include "ui/PanelOption.h"
#include "ui/PanelRate.h"
#include "ui/PanelResult.h"
#include "ui/PanelTutor.h"
#include "ui/PanelUI.h"
#include "ui/PanelUpgrade.h"

namespace game {

class PanelUpgrade;
class PanelSkin;
class PanelWeapon;
class PanelRandomWeapon;
class PanelDead;
class PanelResult;

class UIManager : public engine::Component {
public:
    static inline engine::Ref<UIManager> instance;

    engine::Ref<engine::RectTransform> textRoot;
    engine::Ref<PanelUI> panelUI;
    engine::Ref<PanelUpgrade> panleUpgrade;
    engine::Ref<PanelTutor> panelTutor;
    engine::Ref<PanelSkin> panelSkin;
    engine::Ref<PanelWeapon> panelWeapon;
    engine::Ref<PanelRandomWeapon> panelRandomWeapon;
    engine::Ref<PanelDead> panelDead;
    engine::Ref<PanelRate> panelRate;
    engine::Ref<PanelResult> panelResult;
    engine::Ref<PanelFade> panelFade;
    // The options panel, opened by the HUD's gear button and by code through openOptions().
    engine::Ref<PanelOption> panelOption;

    // Lists the panels whose classes are in the build.
    static void reflect(engine::Reflector<UIManager>& r);

    // Destroys the tutorial panel's object if it still exists.
    void destroyTutorPanel();
    // Opens the options panel, if the scene has one.
    void openOptions();

    void awake() override;
    void update() override;
};

}  // namespace game
