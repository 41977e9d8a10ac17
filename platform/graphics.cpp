// Drawing into a view's backing surface. The cairo matrix maps the view's client coordinates to the
// surface, so fills are plain rectangles in every mode; text undoes the mirror of unflipped views.
#include "platform/backend.h"

namespace pf {
namespace {

void setColor(cairo_t* cr, const Color& c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

DrawRecord fillRecord(Graphics::Impl& g, DrawRecord::Kind kind, Rect r, Color c) {
    DrawRecord rec;
    rec.kind = kind;
    rec.view = g.view;
    rec.rect = r;
    rec.device = g.view->impl->toDevice(r);
    rec.color = c;
    return rec;
}

void fill(Graphics::Impl& g, Rect r, Color c, cairo_operator_t op) {
    if (!(r.w > 0 && r.h > 0)) return;
    cairo_save(g.cr);
    cairo_set_operator(g.cr, op);
    setColor(g.cr, c);
    cairo_rectangle(g.cr, r.x, r.y, r.w, r.h);
    cairo_fill(g.cr);
    cairo_restore(g.cr);
}

}  // namespace

void Graphics::fillRect(Rect r, Color c) {
    fill(impl_, r, c, CAIRO_OPERATOR_SOURCE);
    if (impl_.recorder) impl_.recorder->draw(fillRecord(impl_, DrawRecord::FillRect, r, c));
}

void Graphics::fillRects(std::span<const Rect> rects, std::span<const Color> colors) {
    if (colors.empty()) return;
    for (std::size_t i = 0; i < rects.size(); i++) {
        if (colors.size() > 1 && i >= colors.size()) break;
        fillRect(rects[i], colors.size() == 1 ? colors[0] : colors[i]);
    }
}

void Graphics::blendRect(Rect r, Color c) {
    fill(impl_, r, c, CAIRO_OPERATOR_OVER);
    if (impl_.recorder) impl_.recorder->draw(fillRecord(impl_, DrawRecord::BlendRect, r, c));
}

void Graphics::drawTextLine(const TextLine& line, Point position, TextMode mode) {
    cairo_t* cr = impl_.cr;
    bool unflipped = impl_.view->impl->mode() == detail::ViewMode::Unflipped;
    std::lock_guard lock(detail::pangoLock());
    PangoLayout* layout = detail::makeLayout(line, mode == TextMode::VerticalUpright);
    PangoLayoutLine* pl = pango_layout_get_line_readonly(layout, 0);
    cairo_save(cr);
    cairo_translate(cr, position.x, position.y);
    if (unflipped) cairo_scale(cr, 1, -1);  // glyphs upright in a y-upward view
    cairo_move_to(cr, 0, 0);
    if (pl) pango_cairo_show_layout_line(cr, pl);
    cairo_restore(cr);

    if (impl_.recorder) {
        PangoRectangle logical{};
        if (pl) pango_layout_line_get_extents(pl, nullptr, &logical);
        // The logical box relative to the baseline origin (y downward along the line's up side).
        double lx = double(logical.x) / PANGO_SCALE, ly = double(logical.y) / PANGO_SCALE;
        double lw = double(logical.width) / PANGO_SCALE, lh = double(logical.height) / PANGO_SCALE;
        DrawRecord rec;
        rec.kind = DrawRecord::TextLine;
        rec.view = impl_.view;
        rec.rect = unflipped ? Rect{position.x + lx, position.y - ly - lh, lw, lh}
                             : Rect{position.x + lx, position.y + ly, lw, lh};
        rec.device = impl_.view->impl->toDevice(rec.rect);
        rec.color = line.foreground;
        rec.text = line.text;
        rec.face = line.font.faceName();
        rec.size = line.font.pointSize();
        rec.mode = mode;
        rec.foregroundRuns = line.foregroundRuns;
        rec.backgroundRuns = line.backgroundRuns;
        rec.position = position;
        impl_.recorder->draw(std::move(rec));
    }
    g_object_unref(layout);
}

void* Graphics::native() { return impl_.cr; }

}  // namespace pf
