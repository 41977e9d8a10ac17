#include "edit/vpage.h"

#include <cstring>

#include "base/id.h"
#include "base/rec.h"
#include "base/recfield.h"
#include "edit/execseam.h"
#include "edit/vctx.h"
#include "host/msg.h"
#include "host/winmsg.h"
#include "markup/styletype.h"
#include "markup/styleview.h"
#include "search/heading.h"
#include "settings/cfgset.h"
#include "settings/cfgstyle.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textchr.h"
#include "text/textline.h"
#include "ui/menu.h"
#include "view/dizaro.h"
#include "view/menu.h"
#include "view/viewapply.h"
#include "view/viewkind.h"

namespace {

enum : uint32_t { kViewStyleSet = 1038299, kFileSet = 934687 };

int default_zoom = 0;

bool embedded(HTEXT rec) {
    RECID id{};
    return rec_getmsgid(rec, nullptr, &id) && cfg_embedded_index(&id) != 0;
}

}  // namespace

HTEXT vcmd_jump_menu_text(HVIEW v, int type) {
    HTEXT m = text_new();
    if (!m) return nullptr;
    if (type == 3) text_addtext(m, "PAGEM\t頁モード(&P)\n");
    text_addtext(m, "TOP\t先頭へ(&T)\n");
    if (type == 0) text_addtext(m, "UPPG\t前ページ(&U)\nDOWNPG\t次ページ(&D)\n");
    text_addtext(m, "END\t末尾へ(&E)\n");
    if (type != 0) {
        text_addtext(m, "LTOP\t行頭へ(&L)\nLEND\t行末へ(&I)\nSBHORZ\t横スクロールバー(&H)\n--\n"
                        "INSERT\t挿入／上書(&W)\nFOCUS\tフォーカス移動(&F)\n--\nVIEWZM\tズーム(&Z)\n"
                        "SELLC\t選択(&S)\n");
        if (v && uint32_t(v->kind) == VIEWKIND_PROPLIST) text_addtext(m, "COPY\tコピー(&C)\nPASTE\t貼り付け(&V)\n");
        text_addtext(m, "CMENU\tコンテキストメニュー(&0)\n");
    }
    if (v && type == 3 && (v->vi.w[VIW_OPTS] & 1)) menu_check(m, id_pack("PAGEM"), 1);
    if (v && type != 0 && ((v->vi.w[VIW_OPTS] >> 14) & 1)) menu_check(m, id_pack("VIEWZM"), 1);
    text_rewind(m);
    return m;
}

int vcmd_jump_menu(HVIEW v, int type) {
    if (!v) return 0;
    HTEXT m = vcmd_jump_menu_text(v, type);
    if (!m) return 0;
    uint32_t flags = type == 0 ? 0 : type == 1 ? 16 : 32;
    uint32_t id = uint32_t(menu_popup(m, v->hwnd, flags));
    text_free(m);
    if (id && v->hwnd) PostMessage(v->hwnd, WM_DOCOMMAND, id, 0);
    return int(id);
}

int vcmd_find_heading(HTEXT text, HTEXT list) {
    if (!text || !list) return 0;
    int64_t want = 0;
    const char* title = text_line(list, &want);
    if (!title) return 0;
    text_rewind(text);
    for (const char* p = text_curptr(text); p; p = text_nextlineptr(text, p)) {
        HEADRANGE r{};
        if (outline_heading_at(text, p, &r) && int64_t(r.len) == want && std::memcmp(p + r.start, title, size_t(want)) == 0) {
            text_setcurptr(text, p);
            return 1;
        }
        if (text_isendptr(text, p)) break;
    }
    return 0;
}

void vcmd_store_zoom(HVIEW v) {
    if (!v) return;
    v->vi.w[VIW_OPTS] &= ~(1u << 14);
    if ((v->dispword >> 9) & 1) {
        // The view's own settings carry the zoom: the title shows they are the document's.
        if (HTEXT rec = vcmd_style_record(v)) rec_setint(rec, 1233049, v->zoom ? v->zoom : 100);
        frame_title_refresh(v);
    } else if (v->globalzoom) {
        default_zoom = v->zoom ? v->zoom : 100;
        view_reload(v);
    }
}

int vcmd_default_zoom() { return default_zoom; }
void vcmd_set_default_zoom(int percent) { default_zoom = percent; }

void vcmd_toggle_display_key(HVIEW v, uint32_t key) {
    if (!v) return;
    HTEXT set = cfg_set_open_view(kViewStyleSet, v);
    HTEXT rec = style_view_settings(v);
    if (rec) {
        rec_setint(rec, key, rec_getint(rec, key) == 0 ? 1 : 0);
        if (!embedded(rec)) {
            // A shared style: the view leaves its own settings and takes the changed record.
            v->dispword &= uint16_t(~(1u << 9));
            view_apply_settings(v, 0);
        } else {
            cfg_embed_save(set, rec);
        }
    }
    if (set) text_free(set);
    view_reload(v);
}

HTEXT vcmd_own_text_type(HVIEW v) {
    if (!v || !v->text) return nullptr;
    HTEXT type = style_text_type(v->text);
    if (!type || embedded(type)) return type;
    HTEXT set = cfg_set_open_view(kFileSet, v);
    RECID id{};
    if (set && cfg_embedded_id_set(set, &id)) {
        rec_setmsgid(type, nullptr, &id);
        cfg_style_set(v, kFileSet, &id);
    }
    if (set) text_free(set);
    return type;
}
