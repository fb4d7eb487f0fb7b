#pragma once
// A minimal progress bar: a fill image and a percentage text. Its own loading routine waits one
// frame and ends; nothing else drives it.
#include "engine/scene/Registry.h"
#include "engine/time/Routine.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Text.h"

namespace game {

class LoadingModule : public engine::Component {
public:
    engine::Ref<engine::Image> imgBar;
    engine::Ref<engine::Text> textCount;
    int curProgress = 0;

    static void reflect(engine::Reflector<LoadingModule>& r) {
        r.field("imgBar", &LoadingModule::imgBar).field("textCount", &LoadingModule::textCount);
    }

    void awake() override;
    void start() override;

private:
    engine::Routine OnLoading();
};

}  // namespace game
