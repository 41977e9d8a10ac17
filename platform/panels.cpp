// Panels: the modal file panels go to the running backend; the shared colour and font panels keep
// their state here, and the backend shows it and reads back what the user did.
#include "platform/backend.h"

namespace pf {
namespace detail {

ColorPanelState& colorPanelState() {
    static ColorPanelState s;
    return s;
}

FontPanelState& fontPanelState() {
    static FontPanelState s;
    return s;
}

}  // namespace detail

namespace panels {

std::optional<Utf8> openFile(const Utf8* startFolder, const Utf8* title) {
    return detail::backend().openPanel(startFolder, title);
}

std::optional<Utf8> saveFile(const Utf8* startFolder, const Utf8* proposedName, const Utf8* title) {
    return detail::backend().savePanel(startFolder, proposedName, title);
}

}  // namespace panels

namespace {

detail::ColorPanelState& readColor() {
    detail::ColorPanelState& s = detail::colorPanelState();
    if (detail::BackendImpl* b = detail::current()) b->colorPanelRead(s);
    return s;
}

void colorChanged() {
    if (detail::BackendImpl* b = detail::current()) b->colorPanelChanged(detail::colorPanelState());
}

detail::FontPanelState& readFont() {
    detail::FontPanelState& s = detail::fontPanelState();
    if (detail::BackendImpl* b = detail::current()) b->fontPanelRead(s);
    return s;
}

void fontChanged() {
    if (detail::BackendImpl* b = detail::current()) b->fontPanelChanged(detail::fontPanelState());
}

}  // namespace

// ---- colour panel ----

ColorPanel& ColorPanel::shared() {
    static ColorPanel p;
    return p;
}

void ColorPanel::setShowsAlpha(bool on) {
    detail::colorPanelState().showsAlpha = on;
    colorChanged();
}
bool ColorPanel::showsAlpha() const { return readColor().showsAlpha; }
void ColorPanel::setContinuous(bool on) {
    detail::colorPanelState().continuous = on;
    colorChanged();
}
void ColorPanel::setColor(Color c) {
    detail::colorPanelState().color = c;
    colorChanged();
}
Color ColorPanel::color() const { return readColor().color; }
void ColorPanel::setLevel(int level) {
    detail::colorPanelState().level = level;
    colorChanged();
}
void ColorPanel::makeKeyAndOrderFront() {
    detail::ColorPanelState& s = detail::colorPanelState();
    s.exists = s.visible = true;
    colorChanged();
}
bool ColorPanel::exists() const { return readColor().exists; }
bool ColorPanel::isVisible() const {
    const detail::ColorPanelState& s = readColor();
    return s.exists && s.visible;
}
void ColorPanel::close() {
    detail::ColorPanelState& s = readColor();
    if (!s.visible) return;
    s.visible = false;
    colorChanged();
}

// ---- font panel ----

FontPanel& FontPanel::shared() {
    static FontPanel p;
    return p;
}

void FontPanel::setPanelFont(const Font& f) {
    detail::fontPanelState().font = f;
    fontChanged();
}

Font FontPanel::convertFont(const Font& base) const {
    const detail::FontPanelState& s = readFont();
    return s.font ? *s.font : base;
}

void FontPanel::setLevel(int level) {
    detail::fontPanelState().level = level;
    fontChanged();
}
void FontPanel::makeKeyAndOrderFront() {
    detail::FontPanelState& s = detail::fontPanelState();
    s.exists = s.visible = true;
    fontChanged();
}
bool FontPanel::exists() const { return readFont().exists; }
bool FontPanel::isVisible() const {
    const detail::FontPanelState& s = readFont();
    return s.exists && s.visible;
}
void FontPanel::close() {
    detail::FontPanelState& s = readFont();
    if (!s.visible) return;
    s.visible = false;
    fontChanged();
}

}  // namespace pf
