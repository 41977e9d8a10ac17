// Top-level windows: the recorded frame (screen, bottom-up), visibility and the delegate protocol.
#include <cmath>

#include "platform/backend.h"

namespace pf {
namespace detail {

Rect screenToTopDown(Rect r, Rect main) { return {main.x + r.x, main.y + main.h - r.y - r.h, r.w, r.h}; }
Rect screenFromTopDown(Rect r, Rect main) { return {r.x - main.x, main.y + main.h - r.y - r.h, r.w, r.h}; }

}  // namespace detail

namespace {

Rect sane(Rect r) {
    r.w = std::isfinite(r.w) && r.w > 0 ? r.w : 0;
    r.h = std::isfinite(r.h) && r.h > 0 ? r.h : 0;
    if (!std::isfinite(r.x)) r.x = 0;
    if (!std::isfinite(r.y)) r.y = 0;
    return r;
}

}  // namespace

void Window::Impl::note(const char* name, Rect rect) {
    if (detail::BackendImpl* b = detail::current()) b->note({name, &self, nullptr, rect, {}});
}

void Window::Impl::resizeContent() {
    content->impl->frame = {0, 0, frame.w, frame.h};
    content->impl->relayout();
}

void Window::Impl::systemFrame(Rect r) {
    r = sane(r);
    if (r == frame) return;
    bool resized = r.w != frame.w || r.h != frame.h;
    frame = r;
    if (resized) {
        resizeContent();
        if (delegate) delegate->windowDidResize(self);
    }
}

void Window::Impl::closeButton() { self.performClose(); }

void Window::Impl::setMain(bool m) {
    if (m == main) return;
    main = m;
    if (!delegate) return;
    if (m)
        delegate->windowDidBecomeMain(self);
    else
        delegate->windowDidResignMain(self);
}

Window::Window() = default;

std::unique_ptr<Window> Window::create(Rect contentRect, Options options) {
    detail::BackendImpl* b = detail::current();
    if (!b) return nullptr;
    std::unique_ptr<Window> w(new Window);
    w->impl = std::make_unique<Impl>(*w);
    w->impl->options = options;
    w->impl->frame = sane(contentRect);
    w->impl->content = std::make_unique<View>();
    View::Impl& c = *w->impl->content->impl;
    c.window = w.get();
    w->impl->resizeContent();
    w->impl->peer = b->createWindow(*w, *c.peer);
    return w;
}

Window::~Window() {
    impl->content.reset();  // takes the subviews out before the window goes
    impl->peer.reset();
}

void Window::setDelegate(WindowDelegate* d) { impl->delegate = d; }
WindowDelegate* Window::delegate() const { return impl->delegate; }

void Window::setTitle(const Utf8& t) {
    impl->title = t;
    impl->note("setTitle");
    impl->peer->setTitle(t);
}

Utf8 Window::title() const { return impl->title; }
Rect Window::frame() const { return impl->frame; }

void Window::setFrame(Rect r, bool display) {
    r = sane(r);
    impl->note("setFrame", r);
    bool resized = r.w != impl->frame.w || r.h != impl->frame.h;
    impl->frame = r;
    impl->peer->setFrame(r);
    if (resized) {
        impl->resizeContent();
        if (impl->delegate) impl->delegate->windowDidResize(*this);
    }
}

Size Window::contentSize() const { return {impl->frame.w, impl->frame.h}; }
View& Window::contentView() { return *impl->content; }

void Window::orderOut() {
    impl->note("orderOut");
    impl->visible = false;
    impl->peer->orderOut();
}

void Window::orderFront() {
    impl->note("orderFront");
    impl->visible = true;
    impl->closed = false;
    impl->peer->orderFront(false);
}

void Window::makeKeyAndOrderFront() {
    impl->note("makeKeyAndOrderFront");
    impl->visible = true;
    impl->closed = false;
    impl->peer->orderFront(true);
}

bool Window::isVisible() const { return impl->visible; }

void Window::setLevel(int level) {
    impl->note("setLevel", {double(level), 0, 0, 0});
    impl->level = level;
    impl->peer->setLevel(level);
}

int Window::level() const { return impl->level; }

bool Window::makeFirstResponder(View* v) {
    if (v && v->window() != this) return false;
    View* old = impl->firstResponder;
    if (old == v) return true;
    if (old && !old->resignFirstResponder()) return false;
    impl->firstResponder = nullptr;
    if (v) {
        // The callbacks may take the view out of the window (or destroy it).
        if (!v->acceptsFirstResponder() || !v->becomeFirstResponder()) return false;
        if (v->window() != this) return false;
        impl->firstResponder = v;
    }
    impl->note("makeFirstResponder", {});
    return true;
}

View* Window::firstResponder() const { return impl->firstResponder; }

void Window::close() {
    if (impl->closed) return;
    impl->closed = true;
    impl->note("close");
    // The delegate may let the owner destroy the window; nothing here touches it afterwards.
    Impl* i = impl.get();
    i->visible = false;
    i->peer->orderOut();
    if (i->delegate) i->delegate->windowWillClose(*this);
}

void Window::performClose() {
    if (impl->delegate && !impl->delegate->windowShouldClose(*this)) return;
    close();
}

Rect Window::convertRectToScreen(Rect r) const { return {impl->frame.x + r.x, impl->frame.y + r.y, r.w, r.h}; }

}  // namespace pf
