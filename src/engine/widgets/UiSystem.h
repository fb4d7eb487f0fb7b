#pragma once
// The UI side of a scene world: lays the canvases out, turns touches into presses, clicks and drags
// of the widgets, answers "is this touch over the UI?", and in window mode turns the canvases into
// quads for the renderer.
//
// Pointer rules: a touch hits the topmost active, enabled Graphic with raycastTarget whose rectangle
// holds the point (later siblings and higher sortingOrder canvases are on top), unless a RectMask
// above it clips the point away or a CanvasGroup above it blocks raycasts. A touch that begins over a
// Button presses it; releasing inside the same button clicks it. Moving a touch that began in a
// ScrollRect by more than a few pixels turns it into a drag and cancels the press.
#include <vector>

#include "engine/render/ComponentSet.h"
#include "engine/render/RenderFrame.h"
#include "engine/scene/Scene.h"

namespace engine {

class Canvas;
class CanvasGroup;
class Graphic;
class GameObject;
class LayoutGroup;
class RectTransform;
struct UiRect;
class Button;
class ScrollRect;

class UiSystem : public SceneSystem {
public:
    explicit UiSystem(Scene& scene) : scene_(scene) {}

    // After the input system; before the renderer in the render phase.
    int order() const override { return -90; }
    void onInput(Scene& scene) override;
    void onRender(Scene& scene) override;
    void onEndFrame(Scene& scene) override;

    ComponentSet<Canvas> canvases;

    // Lays every canvas out (done each frame in the input phase).
    void layout();
    // The topmost graphic that takes pointer events at a screen point, or null.
    Graphic* raycast(Vector2 screenPoint) const;
    bool isPointerOverUI(Vector2 screenPoint) const { return raycast(screenPoint) != nullptr; }
    // Quads of every canvas in drawing order, appended to `out`.
    void buildGeometry(std::vector<UiVertex>& out);
    // Canvases in drawing order (lowest sortingOrder first); valid until the next call.
    const std::vector<Canvas*>& orderedCanvases() const;

private:
    struct Pointer {
        int fingerId = 0;
        Ref<Button> button;
        Ref<ScrollRect> scroll;
        Vector2 start{0.0f};
        bool dragging = false;
    };
    // One object of a canvas's tree, in depth-first order: the components the layout and the
    // raycast read, and where its subtree ends.
    struct TreeEntry {
        GameObject* object = nullptr;
        RectTransform* rect = nullptr;       // the first one
        LayoutGroup* layoutGroup = nullptr;  // the first one, enabled or not
        const Canvas* canvas = nullptr;      // the first one
        CanvasGroup* canvasGroup = nullptr;  // the first one
        bool mask = false;
        uint32_t firstGraphic = 0, graphicCount = 0;  // its graphics, in component order
        uint32_t end = 0;
        uint64_t structure = 0;  // the object's structure stamp when this entry was made
    };
    // A canvas's tree as of its root's structure stamp: while the stamp holds, no object or
    // component joined or left it, so the passes walk these arrays instead of every object's
    // children and components (flags, fields and activity are still read from the objects).
    struct CanvasTree {
        GameObject* root = nullptr;
        uint64_t structure = 0;
        std::vector<TreeEntry> entries;
        std::vector<Graphic*> graphics;
    };
    void handleTouches();
    Pointer* pointer(int fingerId);
    void releasePointer(int fingerId);
    const CanvasTree& tree(GameObject* root) const;
    // Appends `o` and its subtree to `t`; `before` is its entry in the tree's previous arrays
    // (previous_), or kNoEntry.
    void addToTree(CanvasTree& t, GameObject* o, uint32_t before) const;
    void layoutEntry(const CanvasTree& tree, uint32_t index, const UiRect* area);
    // For an active entry: the callers look at the flag before the call.
    void raycastEntry(const CanvasTree& tree, uint32_t index, Vector2 p, Vector4 clip, Graphic*& best) const;

    Scene& scene_;
    std::vector<Pointer> pointers_;
    mutable std::vector<Canvas*> ordered_;
    mutable std::vector<CanvasTree> trees_;
    // A tree's arrays as they were before its rebuild, while it is rebuilt.
    mutable CanvasTree previous_;
};

// Static access for game code, the way the UI event system is asked about pointers.
class EventSystem {
public:
    // True when the touch with this finger id lies over a widget that takes pointer events.
    static bool isPointerOverGameObject(int fingerId);
    static bool isPointerOverUI(Vector2 screenPoint);
    static UiSystem* system();
};

}  // namespace engine
