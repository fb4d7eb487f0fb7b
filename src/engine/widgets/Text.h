#pragma once
// A label: UTF-8 text (Korean included) laid out in its rectangle with an alignment, optional word
// wrap, and an outline or drop shadow for legibility over the 3D view. Unlike images, texts take no
// pointer events unless raycastTarget is set, so labels never block the play area.
//   { "type": "Text", "text": "스테이지 1", "fontSize": 48, "alignment": "middle-center", "fontStyle": "bold" }
#include <string>

#include "engine/render/TextLayout.h"
#include "engine/render/TextMesh.h"
#include "engine/widgets/RectTransform.h"
#include "engine/widgets/Graphic.h"

namespace engine {

class Text : public Graphic {
public:
    std::string text;
    float fontSize = 36;
    TextAnchor alignment = TextAnchor::MiddleCenter;
    FontStyle fontStyle = FontStyle::Normal;
    float lineSpacing = 1;
    bool wrap = false;
    float outlineWidth = 0;
    Color outlineColor{0.0f, 0.0f, 0.0f, 0.6f};
    // Drop shadow offset in canvas units ((0, 0): none).
    Vector2 shadowOffset{0.0f, 0.0f};
    Color shadowColor{0.0f, 0.0f, 0.0f, 0.35f};
    // A text too big for its rectangle is drawn smaller, down to minFontSize, so that it stays inside.
    bool bestFit = false;
    float minFontSize = 12;

    Text() { raycastTarget = false; }

    static void reflect(Reflector<Text>& r) {
        r.base<Graphic>()
            .field("text", &Text::text)
            .field("fontSize", &Text::fontSize)
            .field("alignment", &Text::alignment)
            .field("fontStyle", &Text::fontStyle)
            .field("lineSpacing", &Text::lineSpacing)
            .field("wrap", &Text::wrap)
            .field("outlineWidth", &Text::outlineWidth)
            .field("outlineColor", &Text::outlineColor)
            .field("shadowOffset", &Text::shadowOffset)
            .field("shadowColor", &Text::shadowColor)
            .field("bestFit", &Text::bestFit)
            .field("minFontSize", &Text::minFontSize)
            .method("setText", &Text::setText);
    }

    const std::string& getText() const { return text; }
    void setText(const std::string& t) { text = t; }
    void setFontSize(float size) { fontSize = size; }
    // Size of the laid-out text in canvas units (lays it out; works headless when fonts exist).
    Vector2 preferredSize();
    // The font size the text is drawn at: fontSize, or less with bestFit.
    float shownFontSize();

    void buildGeometry(UiGeometry& out) override;
    // Layouts made so far (a text is laid out again only when its text, style, rectangle or scale
    // changed, or when the glyph atlas started afresh since).
    uint64_t layoutCount() const { return layouts_; }

private:
    TextStyle style(float size) const;
    float fittedSize(const UiRect& r, float pixelScale);
    TextBlock block_;  // scratch for the fitting
    // The fit is worked out again only when the text, the font size or the rectangle change.
    std::string fitText_;
    float fitFontSize_ = -1;
    Vector2 fitRect_{-1.0f};
    float fitSize_ = 0;

    // One laid-out form of the text and what it was made from.
    struct Layout {
        TextBlock block;
        std::string text;
        TextStyle style;
        Vector2 rectMin{0.0f}, rectSize{0.0f};
        float scale = 0;
        uint64_t atlasClears = 0;
        bool valid = false;
    };
    const TextBlock& laidOut(Layout& layout, const UiRect& r, float scale);

    Layout drawn_;     // at the canvas's pixel scale, for drawing
    Layout measured_;  // at scale 1, for preferredSize
    uint64_t layouts_ = 0;
};

}  // namespace engine
