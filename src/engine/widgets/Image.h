#pragma once
// A rectangle on the canvas: a flat or gradient colour with rounded corners, an outline and a soft
// drop shadow, or a picture (sprite) tinted by the colour. fillAmount < 1 with fillHorizontal shows
// only the left part (bars). `circle` rounds it fully.
//   { "type": "Image", "color": "#2e3a59", "cornerRadius": 24, "shadowSoftness": 16 }
#include "engine/render/Sprite.h"
#include "engine/widgets/Graphic.h"

namespace engine {

class Image : public Graphic {
public:
    SpritePtr sprite;
    float cornerRadius = 0;
    bool circle = false;
    // The bottom is darker by this fraction (0: flat).
    float gradient = 0;
    float outlineWidth = 0;
    Color outlineColor{0.0f, 0.0f, 0.0f, 0.5f};
    // Drop shadow: softness in pixels (0: none), offset in canvas units.
    float shadowSoftness = 0;
    Vector2 shadowOffset{0.0f, -6.0f};
    Color shadowColor{0.0f, 0.0f, 0.0f, 0.3f};
    bool fillHorizontal = false;
    float fillAmount = 1;
    // Keeps a picture's proportions inside the rectangle.
    bool preserveAspect = false;

    static void reflect(Reflector<Image>& r) {
        r.base<Graphic>()
            .field("sprite", &Image::sprite)
            .field("cornerRadius", &Image::cornerRadius)
            .field("circle", &Image::circle)
            .field("gradient", &Image::gradient)
            .field("outlineWidth", &Image::outlineWidth)
            .field("outlineColor", &Image::outlineColor)
            .field("shadowSoftness", &Image::shadowSoftness)
            .field("shadowOffset", &Image::shadowOffset)
            .field("shadowColor", &Image::shadowColor)
            .field("fillHorizontal", &Image::fillHorizontal)
            .field("fillAmount", &Image::fillAmount)
            .field("preserveAspect", &Image::preserveAspect);
    }

    void setSprite(SpritePtr s) { sprite = std::move(s); }
    void setFillAmount(float f) { fillAmount = f; }

    void buildGeometry(UiGeometry& out) override;
};

}  // namespace engine
