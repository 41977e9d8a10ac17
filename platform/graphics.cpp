// Drawing into a view's backing surface. The cairo matrix maps the view's client coordinates to the
// surface, so fills are plain rectangles in every mode; text undoes the mirror of unflipped views.
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <cstring>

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
    bool rotated = mode == TextMode::RotatedRun;
    cairo_save(cr);
    Point origin = position;
    if (rotated) {
        // The view's rotation is suspended; the origin stays at the top right corner.
        cairo_identity_matrix(cr);
        unflipped = false;
        origin.x += impl_.view->impl->device.w;
    }
    cairo_translate(cr, origin.x, origin.y);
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
        if (rotated) {
            rec.device = Rect{origin.x + lx, origin.y + ly, lw, lh};
            rec.rect = impl_.view->impl->fromDevice(rec.device);
        } else {
            rec.device = impl_.view->impl->toDevice(rec.rect);
        }
        rec.color = line.foreground;
        rec.text = line.text;
        rec.face = line.font.faceName();
        rec.font = line.font.displayName();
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

// ---------------- images and the current Graphics ----------------

namespace {
Graphics* g_current = nullptr;

// A premultiplied ARGB32 copy of the pixbuf.
cairo_surface_t* surfaceOf(GdkPixbuf* pb) {
    int w = gdk_pixbuf_get_width(pb), h = gdk_pixbuf_get_height(pb);
    int channels = gdk_pixbuf_get_n_channels(pb), stride = gdk_pixbuf_get_rowstride(pb);
    bool alpha = gdk_pixbuf_get_has_alpha(pb);
    const guchar* src = gdk_pixbuf_read_pixels(pb);
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) return s;
    cairo_surface_flush(s);
    unsigned char* dst = cairo_image_surface_get_data(s);
    int dstride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < h; y++) {
        const guchar* p = src + std::size_t(y) * std::size_t(stride);
        auto* q = reinterpret_cast<std::uint32_t*>(dst + std::size_t(y) * std::size_t(dstride));
        for (int x = 0; x < w; x++, p += channels) {
            unsigned a = alpha ? p[3] : 255;
            auto pm = [a](unsigned c) { return (c * a + 127) / 255; };
            q[x] = (a << 24) | (pm(p[0]) << 16) | (pm(p[1]) << 8) | pm(p[2]);
        }
    }
    cairo_surface_mark_dirty(s);
    return s;
}
}  // namespace

Graphics* detail::setCurrentGraphics(Graphics* g) {
    Graphics* old = g_current;
    g_current = g;
    return old;
}

Graphics* Graphics::current() { return g_current; }

std::optional<Image> detail::imageOfPixbuf(GdkPixbuf* pb) {
    if (!pb) return std::nullopt;
    auto impl = std::make_shared<Image::Impl>();
    impl->surface = surfaceOf(pb);
    if (cairo_surface_status(impl->surface) != CAIRO_STATUS_SUCCESS) return std::nullopt;
    Image im;
    im.impl = std::move(impl);
    return im;
}

std::optional<Image> Image::fromFile(const Utf8& path) {
    GError* err = nullptr;
    GdkPixbuf* pb = gdk_pixbuf_new_from_file(path.c_str(), &err);
    if (err) g_error_free(err);
    std::optional<Image> im = detail::imageOfPixbuf(pb);
    if (pb) g_object_unref(pb);
    return im;
}

std::optional<Image> Image::fromPixels(int width, int height, const std::vector<std::uint32_t>& px) {
    if (width <= 0 || height <= 0 || px.size() != std::size_t(width) * std::size_t(height)) return std::nullopt;
    auto impl = std::make_shared<Impl>();
    impl->surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    if (cairo_surface_status(impl->surface) != CAIRO_STATUS_SUCCESS) return std::nullopt;
    cairo_surface_flush(impl->surface);
    unsigned char* data = cairo_image_surface_get_data(impl->surface);
    const int stride = cairo_image_surface_get_stride(impl->surface);
    for (int y = 0; y < height; y++)
        std::memcpy(data + std::size_t(y) * std::size_t(stride), &px[std::size_t(y) * std::size_t(width)],
                    std::size_t(width) * 4);
    cairo_surface_mark_dirty(impl->surface);
    Image im;
    im.impl = std::move(impl);
    return im;
}

Size Image::size() const {
    if (!impl || !impl->surface) return {};
    return {double(cairo_image_surface_get_width(impl->surface)), double(cairo_image_surface_get_height(impl->surface))};
}

std::vector<std::uint32_t> Image::pixels() const {
    std::vector<std::uint32_t> out;
    if (!impl || !impl->surface) return out;
    cairo_surface_flush(impl->surface);
    int w = cairo_image_surface_get_width(impl->surface), h = cairo_image_surface_get_height(impl->surface);
    int stride = cairo_image_surface_get_stride(impl->surface);
    const unsigned char* data = cairo_image_surface_get_data(impl->surface);
    if (!data || w <= 0 || h <= 0) return out;
    out.resize(std::size_t(w) * std::size_t(h));
    for (int y = 0; y < h; y++)
        std::memcpy(&out[std::size_t(y) * std::size_t(w)], data + std::size_t(y) * std::size_t(stride),
                    std::size_t(w) * 4);
    return out;
}

std::optional<Image> Image::scaled(Size to) const {
    Size from = size();
    int w = int(to.w), h = int(to.h);
    if (from.w <= 0 || from.h <= 0 || w <= 0 || h <= 0) return std::nullopt;
    auto impl2 = std::make_shared<Impl>();
    impl2->surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(impl2->surface);
    cairo_scale(cr, w / from.w, h / from.h);
    cairo_set_source_surface(cr, impl->surface, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(impl2->surface);
    Image im;
    im.impl = std::move(impl2);
    return im;
}

void Graphics::drawImage(const Image& image, Point at, Rect from, double fraction) {
    Size sz = image.size();
    if (sz.w <= 0 || sz.h <= 0 || !(from.w > 0 && from.h > 0)) return;
    cairo_t* cr = impl_.cr;
    bool unflipped = impl_.view->impl->mode() == detail::ViewMode::Unflipped;
    Rect dest{at.x, at.y, from.w, from.h};
    cairo_save(cr);
    // Image rows run downward; `from` counts from the image's bottom like the view's y.
    double top = sz.h - from.y - from.h;
    if (unflipped) {
        cairo_translate(cr, at.x, at.y + from.h);
        cairo_scale(cr, 1, -1);
    } else {
        cairo_translate(cr, at.x, at.y);
    }
    cairo_rectangle(cr, 0, 0, from.w, from.h);
    cairo_clip(cr);
    cairo_set_source_surface(cr, image.impl->surface, -from.x, -top);
    cairo_paint_with_alpha(cr, std::clamp(fraction, 0.0, 1.0));
    cairo_restore(cr);
    if (impl_.recorder) {
        DrawRecord rec = fillRecord(impl_, DrawRecord::DrawImage, dest, Color{1, 1, 1, fraction});
        rec.position = at;
        impl_.recorder->draw(std::move(rec));
    }
}

}  // namespace pf
