/*
 * Keeps each UI element's transform in step with its anchors: the local x and y are an anchor
 * reference point, taken from the parent's area, plus anchoredPosition. Sizes and areas are not
 * cached; each query climbs the parents to the canvas or the screen. Data flows both ways: write()
 * pushes anchoredPosition into the transform, and sync() pulls back a move made directly on it.
 * The two share the last written reference and change stamp, so sync() has to run before a new
 * reference is written. Canvas roots are left out of this placement.
 */
#include "engine/widgets/RectTransform.h"

#include "engine/render/Screen.h"
#include "engine/scene/GameObject.h"
#include "engine/widgets/Canvas.h"

namespace engine {

KNOCKOUT_COMPONENT(RectTransform);

void RectTransform::awake() {
    // The stored anchoredPosition wins here: without a sync() first, any x and y already in the
    // transform are replaced.
    if (!canvasRoot_) write(anchorReference());
}

RectTransform* RectTransform::parentRect() const {
    GameObject* p = gameObject() ? gameObject()->parent() : nullptr;
    return p ? p->getComponent<RectTransform>() : nullptr;
}

UiRect RectTransform::parentArea() const {
    const GameObject* parent = gameObject() ? gameObject()->parent() : nullptr;
    // Only direct children of a canvas root are confined to the safe area; deeper elements get
    // their parent's plain rectangle.
    if (RectTransform* p = parentRect(); p && p->canvasRoot_ && !ignoreSafeArea)
        if (const Canvas* canvas = parent->getComponent<Canvas>()) return canvas->safeRect();
    return rectOf(parent);
}

Vector2 RectTransform::parentSize() const { return parentArea().size(); }

Vector2 RectTransform::size() const { return parentSize() * (anchorMax - anchorMin) + sizeDelta; }

UiRect RectTransform::rect() const { return rectIn(parentArea()); }

UiRect RectTransform::rectOf(const GameObject* object) {
    if (RectTransform* p = object ? object->getComponent<RectTransform>() : nullptr) return p->rect();
    // With no parent, or one without a RectTransform, the area is the whole screen.
    return UiRect{0, 0, static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
}

Vector2 RectTransform::anchorReference() const { return anchorReferenceIn(parentArea()); }

void RectTransform::sync() {
    if (!placed_ || canvasRoot_ || !gameObject()) return;
    if (transform().localStamp() == writtenStamp_) return;
    // Subtracts the reference used for the last write, not the current one: written at 100 + 20 =
    // 120 and then moved to 150, the element gets anchoredPosition 50.
    anchoredPosition = Vector2(transform().localPosition()) - writtenReference_;
    writtenStamp_ = transform().localStamp();
}

void RectTransform::write(Vector2 reference) {
    if (!gameObject()) return;
    const Vector3 local = transform().localPosition();
    const Vector3 target(reference + anchoredPosition, local.z);
    if (target != local) transform().setLocalPosition(target);
    writtenReference_ = reference;
    // Read after the move, so that sync() doesn't take this write for an outside one.
    writtenStamp_ = transform().localStamp();
    placed_ = true;
}

void RectTransform::layout() {
    if (canvasRoot_ || !gameObject()) return;
    layoutIn(parentArea());
}

void RectTransform::layoutIn(const UiRect& parent) {
    if (canvasRoot_ || !gameObject()) return;
    sync();
    const Vector2 ref = anchorReferenceIn(parent);
    if (!placed_ || ref != writtenReference_ || transform().localStamp() != writtenStamp_) write(ref);
}

void RectTransform::layoutTree() {
    layout();
    if (!gameObject()) return;
    // A child without a RectTransform ends the descent, so elements below it are not laid out.
    for (GameObject* c : gameObject()->children())
        if (RectTransform* rt = c->getComponent<RectTransform>()) rt->layoutTree();
}

Vector2 RectTransform::getAnchoredPosition() {
    sync();
    return anchoredPosition;
}

void RectTransform::setAnchoredPosition(Vector2 p) {
    sync();
    anchoredPosition = p;
    if (!canvasRoot_) write(anchorReference());
}

void RectTransform::setSizeDelta(Vector2 s) {
    if (s == sizeDelta) return;
    sizeDelta = s;
    // The children's area is this rectangle, so their references may have shifted.
    if (gameObject())
        for (GameObject* c : gameObject()->children())
            if (RectTransform* rt = c->getComponent<RectTransform>()) rt->layoutTree();
}

// Inverts size(): under a 720 wide parent with anchors 0 to 1, a width of 600 stores a sizeDelta
// of -120.
void RectTransform::setSize(Vector2 s) { setSizeDelta(s - parentSize() * (anchorMax - anchorMin)); }
void RectTransform::setWidth(float w) { setSize(Vector2(w, size().y)); }
void RectTransform::setHeight(float h) { setSize(Vector2(size().x, h)); }

void RectTransform::setAnchors(Vector2 min, Vector2 max) {
    sync();
    anchorMin = min;
    anchorMax = max;
    layoutTree();
}

void RectTransform::setPivot(Vector2 p) {
    sync();
    pivot = p;
    layoutTree();
}

Vector3 RectTransform::localScale() const { return transform().localScale(); }
void RectTransform::setLocalScale(const Vector3& s) { transform().setLocalScale(s); }

std::array<Vector2, 4> RectTransform::worldCorners() const {
    const UiRect r = rect();
    const Matrix4 m = transform().localToWorldMatrix();
    auto at = [&](float x, float y) { return Vector2(m * Vector4(x, y, 0, 1)); };
    return {at(r.x, r.y), at(r.x, r.y + r.height), at(r.x + r.width, r.y + r.height), at(r.x + r.width, r.y)};
}

Vector2 RectTransform::worldCenter() const {
    const UiRect r = rect();
    return Vector2(transform().transformPoint(Vector3(r.center(), 0)));
}

bool RectTransform::containsWorldPoint(Vector2 p) const {
    const Vector3 s = transform().lossyScale();
    // A scale near zero can't be inverted, so a collapsed element contains no point.
    if (std::abs(s.x) < 1e-6f || std::abs(s.y) < 1e-6f) return false;
    const Vector3 local = transform().inverseTransformPoint(Vector3(p, 0));
    return rect().contains(Vector2(local));
}

bool RectTransform::acceptsAnimatedProperty(AnimatedProperty p) const {
    return p == AnimatedProperty::Position || p == AnimatedProperty::Scale;
}

void RectTransform::setAnimatedProperty(AnimatedProperty p, const Vector3& v) {
    if (p == AnimatedProperty::Position)
        setAnchoredPosition(Vector2(v));
    else if (p == AnimatedProperty::Scale)
        setLocalScale(v);
}

}  // namespace engine
