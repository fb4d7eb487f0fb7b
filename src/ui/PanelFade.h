#pragma once
// The full-screen black overlay between stages. close() fades clear to black (about 0.9 s), open()
// black to clear (about 1.8 s) and then hides the overlay; fadeDone is false exactly while a fade
// runs. Both fades share the smoothing velocity `vel`, which is never reset.
#include "engine/scene/Component.h"
#include "engine/scene/Registry.h"
#include "engine/widgets/Image.h"

namespace game {

class PanelFade : public engine::Component {
public:
    engine::Ref<engine::Image> img;
    float curAlpha = 0;
    bool fadeDone = true;
    float vel = 0;

    static void reflect(engine::Reflector<PanelFade>& r) {
        r.field("img", &PanelFade::img)
            .field("curAlpha", &PanelFade::curAlpha)
            .field("fadeDone", &PanelFade::fadeDone)
            .field("vel", &PanelFade::vel)
            .method("black", &PanelFade::black)
            .method("open", &PanelFade::open)
            .method("close", &PanelFade::close);
    }

    // Opaque black at once; neither shows the overlay nor touches curAlpha or fadeDone.
    void black();
    void open();
    void close();

private:
    engine::Routine Open();
    engine::Routine Close();
    void setOverlayAlpha(float a);
};

}  // namespace game
