// The commands and queries of object texts that the layers above the text core carry out:
// the text's own go to its default procedure, these come here through the roads.
#include "frame/tobjcmd.h"

#include <algorithm>
#include <string>

#include "text/recfield.h"
#include "frame/framemenu.h"
#include "frame/textcode.h"
#include "host/shell.h"
#include "markup/synlink.h"
#include "markup/textstyle.h"
#include "markup/heading.h"
#include "view/pdfroads.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textline.h"
#include "text/tobj.h"
#include "text/tobjprop.h"
#include "text/undo.h"
#include "ui/tagjump.h"
#include "view/displine.h"
#include "view/view.h"

namespace {

// Replaces the content by the other text's, as one edit.
void replace_content(HTEXT t, HTEXT by) {
    undo_group(t, 0);
    text_clear(t);
    text_instext(t, by);
    undo_group(t, 1);
}

int repair_line_ends(HTEXT t) {
    uint32_t eol = text_detect_eol(t);
    if (eol == 0 || eol == 163734) return 1;
    HTEXT copy = frame_conv_newlines(t, eol);
    if (!copy) return 1;
    tobj_propsetint(t, TP_NEWLINE, eol);
    replace_content(t, copy);
    text_free(copy);
    return 1;
}

}  // namespace

intptr_t frame_object_command(HTEXT t, uint32_t cmd, intptr_t) {
    switch (cmd) {
    case TC_PDF:
        t->lfmode = 1;
        if (text_len(t) > 0) return text_road_or(0, pdf_roads.attach, t, 0);
        text_road(pdf_roads.new_skeleton, t, nullptr);
        t->modified = 0;
        return 1;
    case TC_RETYPE: style_assign(t, nullptr, nullptr); return 1;
    case TC_UUID:
        if (HTEXT u = mac_uuid()) {
            replace_content(t, u);
            text_free(u);
        }
        return 1;
    case TC_EOLREPAIR: return repair_line_ends(t);
    case TC_RECENTMENU: frame_menu_sections(nullptr, t, TC_RECENTMENU, nullptr); return 1;
    case TC_RESTYLE: return style_reapply(t);
    case TC_TAGJUMP: tagjump_cursor(t); return 1;
    case TC_REDRAWLINE:
        if (t->view) {
            int64_t line = view_line_of_pos(t->view, text_getcur(t));
            // Only a repaint: the selection's own sel_invalidate would mark the line.
            if (line > 0) view_invalidate_lines(t->view, line, line);
        }
        return 1;
    default: return 0;
    }
}

namespace {

std::string bytes_at(HTEXT t, int64_t log, int64_t n) {
    std::string s;
    for (int64_t i = 0; i < n; i++) s += t->buf[text_physpos(t, log + i)];
    return s;
}

}  // namespace

intptr_t frame_object_query(HTEXT t, uint32_t q, intptr_t arg) {
    HTEXT rec = reinterpret_cast<HTEXT>(arg);
    switch (q) {
    case TQ_HEADING: {
        int64_t line = text_bol(t, text_getcur(t));
        HEADRANGE r{};
        int level = outline_heading_level(t, text_physpos(t, line), &r);
        if (level <= 0 || !rec) return 0;
        const int64_t len = text_len(t);
        const int64_t start = std::min<int64_t>(line + int64_t(std::min<uint64_t>(r.start, uint64_t(len))), len);
        const int64_t n = std::min<int64_t>(int64_t(std::min<uint64_t>(r.len, uint64_t(len))), len - start);
        rec_settext(rec, 379768, bytes_at(t, start, n).c_str());
        rec_setint(rec, 20417376, level);
        rec_setint(rec, 15746, int32_t(n));
        rec_setint(rec, 525388, r.kind);
        rec_setint(rec, 206803, (r.flags >> 1) & 1);
        rec_setint(rec, 917375096, int32_t(start - line));
        return 1;
    }
    case TQ_LINK: {
        int64_t len = 0;
        uint32_t kind = 0;
        const char* p = syn_find_link(t, text_curphys(t), &len, &kind, 0);
        if (!p || !rec) return 0;
        rec_settext(rec, 27876, std::string(p, size_t(len)).c_str());
        rec_setint(rec, 525388, kind);
        rec_setint(rec, 1458, int32_t(text_ptrlog(t, p)));
        rec_setint(rec, 15746, int32_t(len));
        return 1;
    }
    default: return 0;
    }
}

