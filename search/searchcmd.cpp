#include "search/searchcmd.h"

#include <cstdio>
#include <string>

#include "text/recfield.h"
#include "edit/caret.h"
#include "edit/filter.h"
#include "edit/newline.h"
#include "edit/vcmd.h"
#include "frame/framemenu.h"
#include "frame/hist.h"
#include "markup/synhl.h"
#include "markup/cond.h"
#include "search/find.h"
#include "search/matchcount.h"
#include "search/replace.h"
#include "search/searchdlg.h"
#include "text/search.h"
#include "text/text.h"
#include "ui/msgbox.h"
#include "ui/outline.h"
#include "view/dizaro.h"

namespace {

// "俯瞰を解除しますか？"
const char kAskClose[] = "\x98\xEB\xE1\xD5\x82\xF0\x89\xF0\x8F\x9C\x82\xB5\x82\xDC\x82\xB7\x82\xA9\x81\x48";
constexpr int kYes = 6;

std::string raw(HTEXT rec, uint32_t id) {
    int64_t n = 0;
    const char* p = rec ? rec_getraw(rec, id, &n) : nullptr;
    return p && n > 0 ? std::string(p, size_t(n)) : std::string();
}

void install_filter(HVIEW v, HTEXT cond) {
    HTEXT t = v->text;
    if (rec_getint(cond, SCF_ADVANCED)) {
        vcmd_filter_by_search(v, cond);
        return;
    }
    const std::string find = raw(cond, SCF_FIND);
    if (find.empty()) {
        ovw_clear_filter(t, 0);
        return;
    }
    // Every word of the text must occur.
    vcmd_set_filter(v, find.c_str(), (search_cond_flags(cond) | VFF_WORDS) & ~uint32_t(SRCH_BACKWARD));
}

}  // namespace

void search_record_replace(HTEXT cond) {
    if (!cond) return;
    char nums[32];
    snprintf(nums, sizeof nums, "%d\t%d", rec_getint(cond, SCF_FFIND), rec_getint(cond, SCF_FTO));
    const std::string line = raw(cond, SCF_FIND) + "\t" + raw(cond, SCF_REPLACE) + "\t" + nums;
    HTEXT list = hist_open(SDLG_HIST_REPLACE, HO_CHANGE);
    if (!list) return;
    hist_add_ex(list, line.c_str(), 0);
    hist_close(list);
}

namespace {

// A document text (not a work text): the menu bar of its editor frame can follow the search.
bool in_document(HVIEW v) { return v->text && v->text->kind == 0; }

}  // namespace

int search_cmd(HVIEW v, uint32_t cmd, HTEXT options) {
    if (!v || !v->text) return 0;
    HTEXT cond = search_get_cond();
    const uint32_t r = search_dialog(cmd, v->text, options, cond);
    if (!r) {
        if (cmd == SDLG_SEARCH && v->ovw && msgbox_yesno("%s", kAskClose) == kYes)
            vcmd_send_event(v, VEV_SEARCH_NEXT, VCMD_OVERVIEW_CLOSE);
        return 0;
    }
    caret_mark_jump(v);
    HTEXT t = v->text;
    switch (r) {
    case SDB_REFER:
    case SDLG_BATCH: break;
    case SDLG_FILTER: install_filter(v, cond); break;
    case SDB_FILTEX: ovw_clear_filter(t, 0); break;
    case SDLG_REPLACE_AGAIN: search_replace_cmd(v, 0); break;
    case SDLG_REPLACE:
    case SDLG_IDENT_REPLACE:
    case SDLG_REPLACE_MENU:
        search_record_replace(cond);
        // In a document the replace menu bar steps through the matches; a replace within the
        // selection runs at once.
        if (r == SDLG_REPLACE_MENU && in_document(v) && !(rec_getint(cond, SCF_FTO) & REPL_INSEL))
            frame_menu_mode(v, 1);
        else
            search_replace_cmd(v, 0);
        break;
    case SDB_SCHALL:
        text_setcur(t, 0);
        caret_sync(v);
        ovw_expand_cursor(v);
        search_find(v, 0, FINDOPT_ATCUR);
        break;
    case SDLG_COUNT:
        caret_mark_jump(v);
        syn_update_highlight(v, 1);
        search_list_start(v, cond, nullptr, MCOUNT_FORCE);
        break;
    case SDLG_SEARCH:
    case SDLG_SEARCH_MENU: {
        const int found = search_find(v, search_cond_flags(cond) & SRCH_BACKWARD, 0);
        if (search_count_pane_opened) search_list_start(v, cond, nullptr, MCOUNT_AFTER_FIND);
        if (r == SDLG_SEARCH_MENU && found && in_document(v)) frame_menu_mode(v, 0);
        break;
    }
    case SDLG_FILTER_ASK: vcmd_send_event(v, VEV_SEARCH_NEXT, SDLG_FILTER); break;
    default: vcmd_send_event(v, VEV_SEARCH_NEXT, r); break;
    }
    return int(r);
}
