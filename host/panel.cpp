#include "host/panel.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "base/code.h"
#include "text/fileutil.h"
#include "base/mem.h"
#include "text/path.h"
#include "text/recfield.h"
#include "text/winfile.h"
#include "host/shell.h"
#include "host/roads.h"
#include "host/wnd.h"
#include "platform/platform.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textstr.h"
#include "text/tobj.h"
#include "host/viewhost.h"

namespace {

constexpr int kFloatingLevel = 2;  // the window level 2147483631, above every window
constexpr char kDummyName[] = "folder select dummy name";
constexpr int32_t kMenuView = 613533, kListView = 22087196;

// The text's file name, or "" when it has none.
std::string name_of(HTEXT t) {
    const char* n = t ? tobj_getstr(t, TP_NAME) : nullptr;
    return n ? n : "";
}

// The folder of a file name, native.
std::string folder_of(const std::string& name) {
    HTEXT t = text_newstr(name.c_str());
    if (!t) return {};
    path_join(t, nullptr);
    std::string f = file_native_utf8(t);
    text_free(t);
    return f;
}

HTEXT answer(const std::optional<pf::Utf8>& p) { return p ? mac_text_of_utf8(*p) : nullptr; }

}  // namespace

HTEXT mac_open_panel(HTEXT t, const char* title) {
    std::string name = name_of(t);
    std::string folder = name.empty() ? std::string() : folder_of(name);
    const std::string head = title && *title ? mac_nsstring(title) : std::string();
    return answer(pf::panels::openFile(folder.empty() ? nullptr : &folder, head.empty() ? nullptr : &head));
}

HTEXT mac_save_panel(HTEXT t, const char* title) {
    std::string name = name_of(t);
    std::string folder, file;
    if (!name.empty()) {
        folder = folder_of(name);
        file = mac_nsstring(path_filename(name.c_str()));
    }
    const std::string head = title && *title ? mac_nsstring(title) : std::string();
    HTEXT r = answer(pf::panels::saveFile(folder.empty() ? nullptr : &folder, name.empty() ? nullptr : &file,
                                          head.empty() ? nullptr : &head));
    if (!r) return nullptr;
    if (!name.empty()) {
        std::string ext = path_ext(name.c_str());
        mac_panel_name(r, ext.c_str());
    } else if (*path_ext(r) != '.') {
        path_set_ext(r, ".txt");
    }
    text_rewind(r);
    return r;
}

const char* mac_panel_name(HTEXT path, const char* ext) {
    if (!path) return ext;
    const char* dot = path_ext(path);
    if (dot && *dot == '.') return dot;
    if (ext && *ext) path_set_ext(path, ext);
    return ext;
}

int mac_folder_panel(HTEXT path) {
    if (!path) return 0;
    int64_t n = 0;
    const char* f = text_fieldptr(path, &n);
    HTEXT name = text_new();
    HTEXT dummy = text_new();
    int ok = 0;
    if (name && dummy && text_addbytes(name, f ? f : "", f ? n : 0) >= 0) {
        text_rewind(name);
        path_end_sep(name, 1);
        path_join(name, kDummyName);
        if (tobj_setstr(dummy, TP_NAME, text_cstr(name))) {
            if (HTEXT chosen = mac_save_panel(dummy)) {
                text_setstr(path, text_cstr(chosen));
                text_rewind(path);
                path_parent(path);
                text_rewind(path);
                text_free(chosen);
                ok = 1;
            }
        }
    }
    if (name) text_free(name);
    if (dummy) text_free(dummy);
    return ok;
}

void mac_show_definition(HVIEW, const void*) {}

// ---- colour panel ----

int mac_colorpanel_show(uint32_t color, uint32_t flags) {
    pf::ColorPanel& p = pf::ColorPanel::shared();
    bool alpha = flags & COLORPANEL_ALPHA;
    p.setContinuous(false);
    p.setShowsAlpha(alpha);
    p.setColor({(color & 0xFF) / 255.0, ((color >> 8) & 0xFF) / 255.0, ((color >> 16) & 0xFF) / 255.0,
                alpha ? (color >> 24) / 255.0 : 1.0});
    p.setLevel(kFloatingLevel);
    p.makeKeyAndOrderFront();
    return 1;
}

uint32_t mac_colorpanel_get() {
    pf::ColorPanel& p = pf::ColorPanel::shared();
    pf::Color c = p.color();
    double a = p.showsAlpha() ? c.a : 0;
    auto byte = [](double v) { return uint32_t(std::clamp(v, 0.0, 1.0) * 255) & 0xFF; };
    return byte(c.r) | byte(c.g) << 8 | byte(c.b) << 16 | byte(a) << 24;
}

int mac_colorpanel_visible() {
    pf::ColorPanel& p = pf::ColorPanel::shared();
    return p.exists() && p.isVisible() ? 1 : 0;
}

void mac_colorpanel_close() { pf::ColorPanel::shared().close(); }

// ---- font panel ----

void mac_fontpanel_show(const void* face, int32_t size) {
    std::optional<pf::Font> f;
    if (face) f = pf::Font::named(mac_nsstring(face), size / 10.0);
    pf::FontPanel& p = pf::FontPanel::shared();
    p.makeKeyAndOrderFront();
    if (f) p.setPanelFont(*f);
    p.setLevel(kFloatingLevel);
    p.makeKeyAndOrderFront();
}

HTEXT mac_fontpanel_get() {
    std::optional<pf::Font> base = pf::Font::named("HiraKakuProN-W6", 12);
    pf::Font f = pf::FontPanel::shared().convertFont(base ? *base : pf::Font::boldSystem(12));
    HTEXT rec = rec_new();
    if (!rec) return nullptr;
    HTEXT name = mac_text_of_utf8(f.displayName());
    rec_settext(rec, FONTREC_FACE, name ? text_cstr(name) : "");
    if (name) text_free(name);
    rec_setfix10(rec, FONTREC_SIZE, int32_t(std::lround(f.pointSize() * 10)));
    return rec;
}

int mac_fontpanel_visible() {
    pf::FontPanel& p = pf::FontPanel::shared();
    return p.exists() && p.isVisible() ? 1 : 0;
}

void mac_fontpanel_close() { pf::FontPanel::shared().close(); }

HTEXT mac_font_families() {
    HTEXT t = text_new();
    if (!t) return nullptr;
    for (const pf::Utf8& f : pf::Font::families()) {
        if (text_addbytes(t, f.data(), int64_t(f.size())) < 0 || text_addnl(t) < 0) {
            text_free(t);
            return nullptr;
        }
    }
    text_rewind(t);
    return t;
}

// ---- list texts ----

HTEXT mac_list_text(HWND w) {
    if (!w || (w->bits2 & WND2_DESTROYED) || !w->view) return nullptr;
    VIEWHOST* v = view_host(w->view);
    if (v->kind != kMenuView && v->kind != kListView) return nullptr;
    text_road(host_roads.caret_to_text, host_view(v));
    return v->text;
}

HTEXT mac_list_item_text(HWND w) {
    HTEXT t = mac_list_text(w);
    if (!t) return nullptr;
    return (text_road_or(0, host_roads.menu_line_state, t, text_getcur(t)) & 0x30) ? t : nullptr;
}
