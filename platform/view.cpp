// Views: the tree, geometry in the three modes, backing surfaces and their dirty regions.
#include <algorithm>
#include <cmath>

#include "platform/backend.h"

namespace pf {
namespace detail {
namespace {

IRect rounded(Rect r) {  // edges to the nearest pixel
    long x0 = std::lround(r.x), y0 = std::lround(r.y);
    long x1 = std::lround(r.x + r.w), y1 = std::lround(r.y + r.h);
    return {int(x0), int(y0), int(std::max(0L, x1 - x0)), int(std::max(0L, y1 - y0))};
}

IRect roundedOut(Rect r) {  // every pixel the rectangle touches
    double x0 = std::floor(r.x), y0 = std::floor(r.y);
    double x1 = std::ceil(r.x + r.w), y1 = std::ceil(r.y + r.h);
    return {int(x0), int(y0), int(std::max(0.0, x1 - x0)), int(std::max(0.0, y1 - y0))};
}

Rect normalized(Point a, Point b) {
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(a.x - b.x), std::fabs(a.y - b.y)};
}

// Offset of the view's surface within its root's surface; the root is returned through `root`.
Point offsetInRoot(const View& v, const View** root) {
    Point o;
    const View* r = &v;
    while (r->impl->superview) {
        o.x += r->impl->device.x;
        o.y += r->impl->device.y;
        r = r->impl->superview;
    }
    if (root) *root = r;
    return o;
}

}  // namespace

bool effectivelyHidden(const View& v) {
    for (const View* p = &v; p; p = p->impl->superview)
        if (p->impl->hidden) return true;
    return false;
}

IRect deviceFrame(const View& v) { return v.impl->device; }
cairo_surface_t* backingSurface(const View& v) { return v.impl->surface; }

bool displayView(View& v) {
    View::Impl& i = *v.impl;
    if (!i.surface || cairo_region_is_empty(i.dirty)) return false;
    // Marks made while drawRect runs belong to the next pass.
    cairo_region_t* region = i.dirty;
    i.dirty = cairo_region_create();
    cairo_rectangle_int_t ext;
    cairo_region_get_extents(region, &ext);

    cairo_t* cr = cairo_create(i.surface);
    for (int k = 0, n = cairo_region_num_rectangles(region); k < n; k++) {
        cairo_rectangle_int_t r;
        cairo_region_get_rectangle(region, k, &r);
        cairo_rectangle(cr, r.x, r.y, r.width, r.height);
    }
    cairo_clip(cr);
    cairo_matrix_t m = i.matrix();
    cairo_set_matrix(cr, &m);
    Graphics::Impl gi;
    gi.cr = cr;
    gi.view = &v;
    BackendImpl* b = current();
    gi.recorder = b && b->recordsDrawing() ? b : nullptr;
    Graphics g(gi);
    Graphics* previous = setCurrentGraphics(&g);  // device contexts draw through the current one
    v.drawRect(g, i.fromDevice(Rect{double(ext.x), double(ext.y), double(ext.width), double(ext.height)}));
    setCurrentGraphics(previous);
    cairo_destroy(cr);
    cairo_surface_flush(i.surface);
    cairo_region_destroy(region);
    return true;
}

}  // namespace detail

// ---------------- View::Impl ----------------

View::Impl::Impl(View& v) : self(v), dirty(cairo_region_create()) {
    surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 0, 0);
}

View::Impl::~Impl() {
    cairo_region_destroy(dirty);
    cairo_surface_destroy(surface);
}

detail::ViewMode View::Impl::mode() const {
    if (vertical) return detail::ViewMode::Vertical;
    if (!flippedAsked) {
        flippedAsked = true;
        flipped = self.isFlipped();
    }
    return flipped ? detail::ViewMode::Flipped : detail::ViewMode::Unflipped;
}

Point View::Impl::toDevice(Point p) const {
    switch (mode()) {
    case detail::ViewMode::Unflipped: return {p.x, device.h - p.y};
    case detail::ViewMode::Flipped: return p;
    case detail::ViewMode::Vertical: return {device.w - p.y, p.x};
    }
    return p;
}

Point View::Impl::fromDevice(Point d) const {
    switch (mode()) {
    case detail::ViewMode::Unflipped: return {d.x, device.h - d.y};
    case detail::ViewMode::Flipped: return d;
    case detail::ViewMode::Vertical: return {d.y, device.w - d.x};
    }
    return d;
}

Rect View::Impl::toDevice(Rect r) const { return detail::normalized(toDevice(Point{r.x, r.y}), toDevice(Point{r.x + r.w, r.y + r.h})); }
Rect View::Impl::fromDevice(Rect r) const {
    return detail::normalized(fromDevice(Point{r.x, r.y}), fromDevice(Point{r.x + r.w, r.y + r.h}));
}

cairo_matrix_t View::Impl::matrix() const {
    cairo_matrix_t m;
    switch (mode()) {
    case detail::ViewMode::Unflipped: cairo_matrix_init(&m, 1, 0, 0, -1, 0, device.h); break;
    case detail::ViewMode::Flipped: cairo_matrix_init_identity(&m); break;
    case detail::ViewMode::Vertical: cairo_matrix_init(&m, 0, 1, -1, 0, device.w, 0); break;
    }
    return m;
}

void View::Impl::relayout() {
    detail::IRect d = superview ? detail::rounded(superview->impl->toDevice(frame))
                                : detail::rounded(Rect{0, 0, frame.w, frame.h});
    bool resized = d.w != device.w || d.h != device.h;
    device = d;
    if (resized) {
        // The old pixels stay where they were until drawRect paints the whole new surface.
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, d.w, d.h);
        cairo_t* cr = cairo_create(s);
        cairo_set_source_surface(cr, surface, 0, 0);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
        surface = s;
        cairo_region_destroy(dirty);
        cairo_rectangle_int_t all{0, 0, d.w, d.h};
        dirty = cairo_region_create_rectangle(&all);
    }
    if (peer) {
        peer->setFrame(device);
        if (resized) peer->invalidate({0, 0, d.w, d.h});
    }
    for (View* s : subviews) s->impl->relayout();
}

void View::Impl::setWindow(Window* w) {
    if (window && window != w && window->impl->firstResponder == &self) window->impl->firstResponder = nullptr;
    window = w;
    for (View* s : subviews) s->impl->setWindow(w);
}

void View::Impl::invalidate(detail::IRect r) {
    cairo_rectangle_int_t c{r.x, r.y, r.w, r.h};
    cairo_rectangle_int_t all{0, 0, device.w, device.h};
    cairo_region_t* add = cairo_region_create_rectangle(&c);
    cairo_region_intersect_rectangle(add, &all);
    if (!cairo_region_is_empty(add)) {
        cairo_region_union(dirty, add);
        cairo_rectangle_int_t e;
        cairo_region_get_extents(add, &e);
        if (peer) peer->invalidate({e.x, e.y, e.width, e.height});
    }
    cairo_region_destroy(add);
}

void View::Impl::note(const char* name, Rect rect, Size delta) {
    if (detail::BackendImpl* b = detail::current()) b->note({name, window, &self, rect, delta});
}

// ---------------- View ----------------

View::View() : impl(std::make_unique<Impl>(*this)) {
    if (detail::BackendImpl* b = detail::current()) impl->peer = b->createView(*this);
}

View::~View() {
    removeFromSuperview();
    for (View* s : impl->subviews) {
        s->impl->superview = nullptr;
        if (s->impl->peer) s->impl->peer->setParent(nullptr, {});
        s->impl->setWindow(nullptr);
    }
    impl->subviews.clear();
}

void View::addSubview(View& child) {
    for (const View* a = this; a; a = a->impl->superview)
        if (a == &child) return;  // would make a cycle
    child.removeFromSuperview();
    impl->subviews.push_back(&child);
    child.impl->superview = this;
    child.impl->setWindow(impl->window);
    child.impl->relayout();
    if (child.impl->peer) child.impl->peer->setParent(impl->peer.get(), child.impl->device);
    child.impl->invalidate({0, 0, child.impl->device.w, child.impl->device.h});
}

void View::removeFromSuperview() {
    View* parent = impl->superview;
    if (!parent) return;
    auto& list = parent->impl->subviews;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    impl->superview = nullptr;
    if (impl->peer) impl->peer->setParent(nullptr, {});
    impl->setWindow(nullptr);
}

View* View::superview() const { return impl->superview; }
const std::vector<View*>& View::subviews() const { return impl->subviews; }
Window* View::window() const { return impl->window; }

void View::setFrame(Rect r) {
    r.w = std::max(0.0, r.w);
    r.h = std::max(0.0, r.h);
    impl->frame = r;
    impl->note("setFrame", r);
    impl->relayout();
}

Rect View::frame() const { return impl->frame; }

Rect View::bounds() const {
    const auto& d = impl->device;
    if (impl->mode() == detail::ViewMode::Vertical) return {0, 0, double(d.h), double(d.w)};
    return {0, 0, double(d.w), double(d.h)};
}

void View::setHidden(bool h) {
    if (impl->hidden == h) return;
    impl->hidden = h;
    impl->note("setHidden");
    if (impl->peer) impl->peer->setHidden(h);
}

bool View::isHidden() const { return impl->hidden; }

void View::setVerticalWriting(bool v) {
    if (impl->vertical == v) return;
    impl->vertical = v;
    // The children's frames are read through the new mode; the content must be painted anew.
    for (View* s : impl->subviews) s->impl->relayout();
    impl->invalidate({0, 0, impl->device.w, impl->device.h});
}

bool View::isVerticalWriting() const { return impl->vertical; }

void View::setNeedsDisplay() { setNeedsDisplayInRect(bounds()); }

void View::setNeedsDisplayInRect(Rect r) {
    impl->note("setNeedsDisplayInRect", r);
    impl->invalidate(detail::roundedOut(impl->toDevice(r)));
}

void View::scrollRect(Rect r, Size delta) {
    impl->note("scrollRect", r, delta);
    detail::IRect d = detail::rounded(impl->toDevice(r));
    Point o = impl->toDevice(Point{0, 0}), m = impl->toDevice(Point{delta.w, delta.h});
    int dx = int(std::lround(m.x - o.x)), dy = int(std::lround(m.y - o.y));
    d.w = std::min(d.w, impl->device.w - d.x);
    d.h = std::min(d.h, impl->device.h - d.y);
    if (d.x < 0) d.w += d.x, d.x = 0;
    if (d.y < 0) d.h += d.y, d.y = 0;
    if (d.w <= 0 || d.h <= 0 || (dx == 0 && dy == 0)) return;

    cairo_surface_t* copy = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, d.w, d.h);
    cairo_t* cr = cairo_create(copy);
    cairo_set_source_surface(cr, impl->surface, -d.x, -d.y);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);

    // The rect is the source: its pixels land at the offset wherever that lies in the view.
    cr = cairo_create(impl->surface);
    cairo_rectangle(cr, d.x + dx, d.y + dy, d.w, d.h);
    cairo_clip(cr);
    cairo_set_source_surface(cr, copy, d.x + dx, d.y + dy);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(copy);
    cairo_surface_flush(impl->surface);
    if (impl->peer) {
        // The screen copy takes the source and where it landed.
        int x0 = std::max(std::min(d.x, d.x + dx), 0), y0 = std::max(std::min(d.y, d.y + dy), 0);
        int x1 = std::min(std::max(d.x, d.x + dx) + d.w, impl->device.w);
        int y1 = std::min(std::max(d.y, d.y + dy) + d.h, impl->device.h);
        impl->peer->invalidate({x0, y0, x1 - x0, y1 - y0});
    }
}

Point View::convertToWindow(Point p) const {
    const View* root = nullptr;
    Point o = detail::offsetInRoot(*this, &root);
    Point d = impl->toDevice(p);
    return {d.x + o.x, root->impl->device.h - (d.y + o.y)};
}

Rect View::convertToWindow(Rect r) const {
    return detail::normalized(convertToWindow(Point{r.x, r.y}), convertToWindow(Point{r.x + r.w, r.y + r.h}));
}

Point View::convertFromWindow(Point p) const {
    const View* root = nullptr;
    Point o = detail::offsetInRoot(*this, &root);
    return impl->fromDevice(Point{p.x - o.x, root->impl->device.h - p.y - o.y});
}

// ---- cursor rectangles ----

void View::discardCursorRects() { impl->cursorRects.clear(); }
void View::addCursorRect(Rect r, CursorKind k) { impl->cursorRects.push_back({r, k}); }
const std::vector<View::CursorRect>& View::cursorRects() const { return impl->cursorRects; }

}  // namespace pf

// ---- file drops (drag and drop, menu actions and panels) ----
namespace pf {

void View::registerForFileDrops() {
    if (impl->fileDrops) return;
    impl->fileDrops = true;
    impl->note("registerForFileDrops");
    if (impl->peer) impl->peer->registerDrops();
}

bool View::registeredForFileDrops() const { return impl->fileDrops; }

}  // namespace pf
