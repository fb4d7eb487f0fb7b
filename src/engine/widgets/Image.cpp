/*
 * Turns an image's settings into at most two quads: an optional shadow, then the body. The
 * rectangle is first fitted to the sprite's proportions, and the radius, fill and shadow are
 * worked out from that fitted shape. Without a RectTransform nothing is added.
 */
#include "engine/widgets/Image.h"

#include <algorithm>

#include "engine/widgets/UiGeometry.h"

namespace engine {

KNOCKOUT_COMPONENT(Image);

void Image::buildGeometry(UiGeometry& out) {
    RectTransform* rt = rectTransform();
    if (!rt) return;
    UiRect shape = rt->rect();
    // A square sprite in a 200x100 rectangle has want 1 and have 2, so the width shrinks to 100
    // around the same centre.
    if (sprite && preserveAspect && sprite->height > 0 && shape.height > 0) {
        const float want = static_cast<float>(sprite->width) / static_cast<float>(sprite->height);
        const float have = shape.width / shape.height;
        const Vector2 c = shape.center();
        if (have > want)
            shape.width = shape.height * want;
        else
            shape.height = shape.width / want;
        shape.x = c.x - shape.width * 0.5f;
        shape.y = c.y - shape.height * 0.5f;
    }
    const float radius = circle ? std::min(shape.width, shape.height) * 0.5f : cornerRadius;
    UiRect drawn = shape;
    // Only the drawn part narrows; the body's shape keeps its full width.
    if (fillHorizontal) drawn.width = shape.width * std::clamp(fillAmount, 0.0f, 1.0f);

    if (shadowSoftness > 0 && shadowColor.a > 0) {
        UiGeometry::Quad s;
        // Softness is in pixels but the rectangle is in canvas units: 16 pixels at a pixel scale
        // of 2 widen each side by 8.
        const float grow = shadowSoftness / std::max(out.pixelScale(), 1e-3f);
        s.shape = UiRect{drawn.x + shadowOffset.x, drawn.y + shadowOffset.y, drawn.width, drawn.height};
        s.rect = UiRect{s.shape.x - grow, s.shape.y - grow, s.shape.width + 2 * grow, s.shape.height + 2 * grow};
        s.color = shadowColor;
        s.color.a *= color.a * tint.a;
        s.radius = radius;
        s.softness = shadowSoftness;
        out.add(s);
    }

    UiGeometry::Quad q;
    q.rect = drawn;
    q.shape = shape;
    q.color = color * tint;
    q.radius = radius;
    q.outline = outlineWidth;
    q.outlineColor = outlineColor;
    q.outlineColor.a *= color.a * tint.a;
    if (sprite) {
        Vector2 uvMin, uvMax;
        // If the atlas can't place the sprite, the quad keeps its default mode.
        if (SpriteAtlas::shared().place(sprite, uvMin, uvMax)) {
            q.mode = UiMode::Picture;
            q.uvMin = uvMin;
            q.uvMax = uvMax;
        }
    }
    if (q.mode == UiMode::Shape) q.gradient = gradient;
    out.add(q);
}

}  // namespace engine
