#include "edit/typedtext.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "text/recfield.h"
#include "edit/caret.h"
#include "edit/caretmove.h"
#include "edit/filter.h"
#include "frame/mailroads.h"
#include "ui/propchoice.h"
#include "edit/keydown.h"
#include "edit/typed.h"
#include "edit/vcmd.h"
#include "edit/vhistory.h"
#include "frame/apptarget.h"
#include "frame/frameload.h"
#include "frame/hist.h"
#include "host/key.h"
#include "markup/mdroads.h"
#include "text/load.h"
#include "text/search.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textline.h"
#include "text/textstr.h"
#include "text/tobj.h"
#include "text/widthconv.h"
#include "ui/menu.h"
#include "ui/msgbox.h"
#include "ui/statmsg.h"
#include "ui/tip.h"
#include "view/dizaro.h"
#include "view/viewkind.h"
#include "edit/searchroads.h"

namespace {

enum : uint32_t {
    PROP_EDIT_ITEM = 32660609,
    SEARCH_FILTER = 378499590,
    FORM_USAGE = 890575,
    FILTER_TYPED = 0x900,
    FIND_FORWARD = 0x100,
    FIND_AGAIN_TOP = 0x400100,
};

constexpr const char* kWideSpace = "\x81\x40";
// COPYTO\tここにコピー(&C)\nMOVETO\tここへ移動(&M)\n
constexpr const char* kMailboxMenu =
    "COPYTO\t\x82\xB1\x82\xB1\x82\xC9\x83R\x83s\x81[(&C)\nMOVETO\t\x82\xB1\x82\xB1\x82\xD6\x88\xDA\x93\xAE(&M)\n";
// %d個を%sしました
constexpr const char* kDoneFmt = "%d\x8C\xC2\x82\xF0%s\x82\xB5\x82\xDC\x82\xB5\x82\xBD";
constexpr const char* kMoved = "\x88\xDA\x93\xAE";   // 移動
constexpr const char* kCopied = "\x95\xA1\x8E\xCA";  // 複写
// 複写/移動に失敗しました
constexpr const char* kCopyFailed = "\x95\xA1\x8E\xCA/\x88\xDA\x93\xAE\x82\xC9\x8E\xB8\x94s\x82\xB5\x82\xDC\x82\xB5\x82\xBD";
// FNAME\tファイル名の挿入(&F)\nTEXT\tファイル内容の挿入(&T)\n
constexpr const char* kInsertMenu =
    "FNAME\t\x83t\x83@\x83" "C\x83\x8B\x96\xBC\x82\xCC\x91}\x93\xFC(&F)\nTEXT\t\x83t\x83@\x83"
    "C\x83\x8B\x93\xE0\x97" "e\x82\xCC\x91}\x93\xFC(&T)\n";
// ヒストリは空です
constexpr const char* kHistoryEmpty = "\x83q\x83X\x83g\x83\x8A\x82\xCD\x8B\xF3\x82\xC5\x82\xB7";

// Typed text that narrows a list: the search, the list jump or the filter condition.
void narrow_by(HVIEW v, const char* s) {
    HTEXT t = v->text;
    if (v->inputmodebits) {
        HTEXT work = text_new();
        if (!work) return;
        rec_settext(work, uint32_t(VIEWOP_INSERT_TYPED), s);
        text_road(search_roads.command, v, SEARCH_FILTER, work);
        text_free(work);
    } else if (v->listbits & 3) {
        vcmd_begin(v);
        int64_t at = caret_offset(v);
        if (!text_search(t, s, FIND_FORWARD) && !text_search(t, s, FIND_AGAIN_TOP) && at >= 0) text_setcur(t, at);
        caret_sync(v);
        vcmd_end(v, 0);
    } else if (HTEXT f = vcmd_filter(v)) {
        text_gotoend(f);
        text_insert(f, s, 0);
        vcmd_filter_reapply(v);
    } else {
        vcmd_set_filter(v, s, FILTER_TYPED);
    }
}

// A menu of "COMMAND\tcaption" lines; the chosen command's id, 0 when cancelled.
uint32_t choose(const char* lines) {
    HTEXT menu = text_newstr(lines);
    uint32_t id = menu ? menu_popup_simple(menu) : 0;
    text_free(menu);
    return id;
}

// A drop into a mailbox that holds files: copied (or moved) into its folder. false when the
// view's text is no such mailbox.
bool drop_into_mailbox(HVIEW v, uint32_t op, const char* path) {
    HTEXT t = v->text;
    if (!text_road_or(0, mail_roads.is_mailbox, t) || tobj_getint(t, MBX_HOLDS) != intptr_t(MBX_HOLDS_FILES))
        return false;
    uint32_t choice = DROP_COPYTO;
    if (op == VIEWOP_DROP_CHOICE && !(choice = choose(kMailboxMenu))) return true;
    bool ok = false;
    if (HTEXT ops = tobj_create(TK_FILERTRASH)) {
        tobj_settext(ops, FILEOP_TEXT, t);
        ok = tobj_query(ops, DROP_COPYTO, intptr_t(path)) != 0;
        // A move is done only once its source is gone.
        if (ok && choice == DROP_MOVETO) ok = tobj_query(ops, FILEOP_REMOVE, intptr_t(path)) != 0;
        text_free(ops);
    }
    if (ok) statmsg_printf(kDoneFmt, 1, choice == DROP_MOVETO ? kMoved : kCopied);
    else msgbox_ok("%s", kCopyFailed);
    return true;
}

// The dropped file's name or content on a line of its own before the cursor's line.
void drop_into_text(HVIEW v, const char* path) {
    uint32_t choice = choose(kInsertMenu);
    if (choice != DROP_FNAME && choice != DROP_TEXT) return;
    HTEXT t = v->text;
    text_setcur(t, text_bol(t, text_getcur(t)));
    const char* at = text_getcur(t) < text_len(t) ? text_posptr(t, text_getcur(t)) : nullptr;
    if (!at || (*at != '\r' && *at != '\n')) text_insstr(t, "\n");
    if (choice == DROP_FNAME) {
        text_insstr(t, path);
    } else if (HTEXT work = text_new()) {
        // A file that cannot be read leaves only the line break.
        if (text_load(work, path) == 1) {
            frame_decode_loaded(work, -1);
            text_instext(t, work);
        }
        text_free(work);
    }
    caret_sync(v);
}

// The number line n starts with, -1 for a line without one.
int number_at(HTEXT t, int64_t n) {
    text_cstr(t);  // the gap out of the way
    const char* p = text_lineptrn(t, n);
    return p && *p >= '0' && *p <= '9' ? std::atoi(p) : -1;
}

// The numbers a byte item (0 to 255) or an alpha item (128 to 200) offers.
void number_dropdown(HVIEW v, bool byte) {
    std::string s;
    for (int n = byte ? 0 : 128; n <= (byte ? 248 : 200); n += 8) s += std::to_string(n) + "\n";
    if (byte) s += "255";
    HTEXT list = text_newstr(s.c_str());
    if (!list) return;
    int32_t value = rec_gethdrint(v->text, v->ctlfield);
    if (!byte) value = std::max(value, 128);
    // The list opens on the value, else on the greatest entry below it; past every entry at
    // the end of the list.
    int64_t cur = text_len(list), prev = 0;
    for (int64_t n = 1, lines = text_linecount(list); n <= lines; n++) {
        int64_t at = text_lineoffset(list, n);
        if (at < 0) break;
        int entry = number_at(list, n);
        if (entry == value) {
            cur = at;
            break;
        }
        if (entry > value) {
            cur = n == 1 ? at : prev;
            break;
        }
        prev = at;
    }
    text_setcur(list, cur);
    v->popupnest++;
    int64_t chosen = menu_list_popup(list, v->hwnd, MENU_HISTORY);
    v->popupnest--;
    if (chosen > 0 && text_gotoline(list, chosen) && number_at(list, chosen) >= 0)
        rec_sethdrtext(v->text, v->ctlfield, std::to_string(number_at(list, chosen)).c_str());
    text_free(list);
}

}  // namespace

int64_t vcmd_viewop_drop(HVIEW v, uint32_t op, const char* path) {
    if (!v || !v->text || !path || !*path) return 0;
    if (drop_into_mailbox(v, op, path)) return 0;
    if (op == VIEWOP_DROP_CHOICE && view_is_editor_view(v)) drop_into_text(v, path);
    else app_open_file(path, nullptr);
    return 0;
}

int64_t vcmd_viewop_history(HVIEW v, uint32_t id) {
    if (!v || !v->text) return 0;
    HTEXT list = hist_open(id, 0);
    if (!list) return 0;
    if (text_len(list) <= 0) {
        tip_printf("%s", kHistoryEmpty);
        text_free(list);
        return 0;
    }
    vcmd_history_popup(v, list, VIEWOP_HISTORY);
    return 0;
}

int64_t vcmd_viewop_dropdown(HVIEW v) {
    if (!v || !v->text) return 0;
    uint32_t ctl = uint32_t(v->ctrlid);
    if (ctl == CTLID_BYTE || ctl == CTLID_ALPHA) {
        number_dropdown(v, ctl == CTLID_BYTE);
        return 0;
    }
    HTEXT t = v->text;
    int64_t line = text_curline(t);
    v->popupnest++;
    int64_t chosen = menu_list_popup(t, v->hwnd, MENU_COMBO | MENU_HISTORY);
    v->popupnest--;
    if (chosen > 0 && text_gotoline(t, chosen)) {
        caret_sync(v);
        vcmd_send_event(v, VEV_PARA_CHANGED, line);
    }
    vcmd_send_event(v, VEV_DROPDOWN_CHOSEN, chosen > 0 ? chosen : 0);
    return 0;
}

int64_t vcmd_viewop_typed(HVIEW v, uint32_t op, const char* s) {
    if (!v || !v->text || !s) return 0;
    bool ime = op == uint32_t(VIEWOP_INSERT_IME);
    if (uint32_t(v->kind) == VIEWKIND_PROPLIST && v->propitem) {
        // A typed blank opens the item for editing; other text has no place in the list.
        if (s[0] == ' ' || strcmp(s, kWideSpace) == 0) prop_edit_item(v, PROP_EDIT_ITEM);
        return 0;
    }
    if (vcmd_filter_typing(v) && !(v->formkind == FORM_USAGE && strcmp(s, " ") == 0 && !vcmd_filter(v))) {
        narrow_by(v, s);
        return 0;
    }
    if (ime && text_road_or(0, md_roads.typed_text, v, s)) return 0;
    if (ime) {
        if (uint16_t word = v->text->inputconv) {
            HTEXT work = text_new();
            if (!work) return 0;
            text_insert(work, s, 0);
            text_conv_input(work, nullptr, word);
            vcmd_insert_typed(v, text_cstr(work), VIT_NOPAD);
            text_free(work);
            return 0;
        }
    }
    vcmd_insert_typed(v, s, ime ? VIT_NOPAD | VIT_IME : 0);
    return 0;
}
