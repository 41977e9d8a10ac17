// Accepting a candidate: the popup's current line goes into the view the candidates were built
// for, in place of the word typed so far.
#include "smart/qinaccept.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/id.h"
#include "edit/caret.h"
#include "edit/caretmove.h"
#include "edit/sel.h"
#include "edit/vcmd.h"
#include "frame/hist.h"
#include "host/focus.h"
#include "host/geom.h"
#include "host/ime.h"
#include "host/msg.h"
#include "host/winmsg.h"
#include "ime/comp.h"
#include "ime/imecmd.h"
#include "ime/imeruby.h"
#include "smart/qin.h"
#include "smart/qinline.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textline.h"
#include "text/textstr.h"
#include "text/undo.h"
#include "ui/proplist.h"
#include "view/dizaro.h"
#include "view/redraw.h"
#include "view/view.h"
#include "view/viewnotify.h"

namespace {

constexpr uint32_t kImeEsc = 7167;
constexpr uint32_t kCmdClear = 5605254;
constexpr uint32_t kEventEdited = 238808;
constexpr uint32_t kEventAccepted = 912440;
constexpr uint32_t kMsgSelRange = 5084;
constexpr uint32_t kKindPropField = 32292632;
constexpr int32_t kFileHistoryField = 10463312;
constexpr uint32_t kHistory = 43122281;
constexpr uint32_t kKindJapanese = 15729913;
constexpr uint32_t kKindApi = 1881;
constexpr uint32_t kTypeHtml = 399648;

// The source analysis's symbol kinds: inserted as a plain field.
bool symbol_kind(uint32_t k) {
    static const uint32_t kinds[] = {252193,    307659,    938490,    5600719,    20463051, 32851194,
                                     250554893, 250570443, 795067686, 1183316816, 28566,    588438};
    for (uint32_t s : kinds)
        if (s == k) return true;
    return false;
}

// The value of a tagged word up to its blank, "" when absent.
std::string tag_text(const std::string& line, const char* name) {
    const std::string key = std::string(name) + ":";
    size_t at = 0;
    const size_t tab = line.find('\t');
    while ((at = line.find(key, at)) != std::string::npos && at < tab) {
        if (at == 0 || line[at - 1] == ' ') {
            size_t v = at + key.size(), e = line.find_first_of(" \t", v);
            return line.substr(v, (e == std::string::npos ? line.size() : e) - v);
        }
        at += key.size();
    }
    return {};
}

bool has_tag(const std::string& line, const char* name) {
    const std::string key = std::string(name) + ":";
    const size_t tab = line.find('\t');
    for (size_t at = 0; (at = line.find(key, at)) != std::string::npos && at < tab; at += key.size())
        if (at == 0 || line[at - 1] == ' ') return true;
    return false;
}

int byte_at(HTEXT t, int64_t pos) {
    if (pos < 0 || pos >= text_len(t)) return -1;
    return static_cast<unsigned char>(text_range_string(t, pos, pos + 1)[0]);
}

void insert_bytes(HTEXT t, const std::string& s) {
    if (!s.empty()) text_addbytes(t, s.data(), int64_t(s.size()));
}

// Step 5: the markup characters before the cursor that the candidate repeats.
void drop_markup_prefix(HTEXT t, const std::string& line, const std::string& cand) {
    const int64_t rank = qin_tag_int(line.c_str(), id_pack("t"));
    const bool html = qin_tag_id(line.c_str(), id_pack("type")) == kTypeHtml;
    if (rank <= 89 && !html) return;
    int64_t f = qin_tag_int(line.c_str(), id_pack("f"));
    if (html && !has_tag(line, "f")) {
        if (cand.empty() || cand[0] != '<') return;
        f = 1;
    }
    if (f <= 0 || size_t(f) > cand.size()) return;
    const int64_t cur = text_getcur(t), bol = text_bol(t, cur);
    if (cur <= bol) return;
    const int ch = byte_at(t, cur - 1);
    const int last = static_cast<unsigned char>(cand[size_t(f - 1)]);
    if (ch < 0 || ch >= 0x80) return;  // markup is ASCII; never cut a double-byte character
    int n = 0;
    if (ch == last) {
        n = 1;
        if (f >= 2 && cur - 2 >= bol && byte_at(t, cur - 2) == static_cast<unsigned char>(cand[size_t(f - 2)])) n = 2;
    } else if ((ch == '<' && cand[0] == '<') || (ch == '\\' && cand[0] == '{')) {
        n = 1;
    }
    if (n) {
        text_setcur(t, cur - n);
        text_delete(t, n);
    }
}

}  // namespace

HVIEW qin_accept(HVIEW lv, int with_ruby) {
    if (!lv || !lv->text) return nullptr;
    // 1. The receiving view.
    HVIEW v = qin_pop.smart_view ? qin_pop.smart_view : qin_pop.target;
    if (!v || !v->text || v->qinwhole) return nullptr;
    HTEXT t = v->text;
    const bool wordpart = qin_pop.smart_view != nullptr;

    HTEXT list = lv->text;
    // A lone CR inside the candidate separates a snippet's lines: the list line ends at its LF.
    const int64_t lbol = text_bol(list, text_getcur(list)), llen = text_len(list);
    int64_t lend = text_eolpos(list, lbol);
    while (lend < llen && byte_at(list, lend) == '\r' && byte_at(list, lend + 1) != '\n') lend = text_eolpos(list, lend + 1);
    std::string line = text_range_string(list, lbol, lend);
    const size_t tab = line.find('\t');
    const bool has_text = tab != std::string::npos;
    std::string cand = has_text ? line.substr(tab + 1) : std::string();
    if (size_t t2 = cand.find('\t'); t2 != std::string::npos) cand.resize(t2);
    const uint32_t kind = qin_tag_id(line.c_str(), id_pack("q"));

    // 2. Candidates behind the insertion point keep their positions while the popup stays.
    TEXTHOOK* hook = nullptr;
    if (qin_options() & QINO_KEEPOPEN) {
        HWND ow = qin_pop.outer && IsWindow(qin_pop.outer) ? GetDlgItem(qin_pop.outer, int(QIN_LIST_ID)) : nullptr;
        HVIEW outer = ow ? ow->view : nullptr;
        hook = text_addhook(t, qin_track_source_edit, outer ? outer : lv);
    }
    undo_group(t, 0);
    // 3. A platform composition is fixed first.
    if (v->imemarked || v->sysimelen > 0) {
        v->imecomplen = 0;
        if (v->hwnd) mac_ime_commit(v->hwnd);
    }
    // 4. The word typed so far goes.
    if (v->imemode && !wordpart && v->imecomplen) {
        ime_command(v, kImeEsc);
        ime_comp_end(v, 0);
    } else {
        const bool pending = v->imecompstart >= 0;
        if (pending) text_setcur(t, std::min(v->imecompstart, text_len(t)));
        view_keep_line(v, 1);
        if (wordpart) {
            if (sel_covers_line(v)) vcmd_send(v, kCmdClear);
            caret_to_text(v);
        } else if (pending) {
            const int64_t n = std::min<int64_t>(v->imecomplen, text_len(t) - text_getcur(t));
            if (n > 0) text_delete(t, n);
        } else {
            caret_to_text(v);
        }
    }
    // 5, 6.
    drop_markup_prefix(t, line, cand);
    if (v->historyid == kFileHistoryField) {
        const int64_t bol = text_bol(t, text_getcur(t)), eol = text_eolpos(t, bol);
        text_setcur(t, bol);
        if (eol > bol) text_delete(t, eol - bol);
    }
    // 7.
    v->imecompstart = -1;
    v->imecomplen = 0;

    // 8. Insertion.
    const int64_t g = text_getcur(t);
    int64_t selfrom = -1, selto = -1;
    std::string japanese;
    bool inserted = false;
    if (!has_text) {
        // nothing to insert
    } else if (kind == kKindJapanese) {
        japanese = cand;
    } else if (symbol_kind(kind)) {
        insert_bytes(t, cand.substr(0, cand.find_first_of("\t\r\n")));
        inserted = true;
    } else {
        const bool params = qin_tag_int(line.c_str(), id_pack("c")) != 0 || kind == kKindApi;
        std::vector<std::string> pieces;
        for (size_t from = 0;;) {
            const size_t cr = cand.find('\r', from);
            pieces.push_back(cand.substr(from, cr == std::string::npos ? std::string::npos : cr - from));
            if (cr == std::string::npos) break;
            from = cr + 1;
        }
        const std::string& first = pieces[0];
        if (HTEXT h = hist_open(kHistory, 1)) {
            hist_add(h, first.c_str());
            text_free(h);  // written on release
        }
        const std::string ruby = with_ruby ? tag_text(line, "ruby") : std::string();
        if (!ruby.empty()) {
            HTEXT out = text_new();
            if (out) {
                ime_ruby_notation(out, first.data(), int64_t(first.size()), ruby.data(), int64_t(ruby.size()), t,
                                  text_bol(t, g), g);
                insert_bytes(t, text_string(out));
                text_free(out);
            }
        } else {
            insert_bytes(t, first);
        }
        if (params) {
            const size_t open = first.find('('), close = open == std::string::npos ? open : first.find(')', open + 1);
            if (close != std::string::npos) {
                selfrom = g + int64_t(open) + 1;
                selto = g + int64_t(close);
            }
        }
        if (pieces.size() > 1) {
            const int64_t bol = text_bol(t, g);
            std::string indent = text_range_string(t, bol, g);
            indent.resize(indent.find_first_not_of(" \t") == std::string::npos ? indent.size()
                                                                                 : indent.find_first_not_of(" \t"));
            view_lock_redraw(v, VLR_BEGIN | VLR_IDLE);
            for (size_t i = 1; i < pieces.size(); i++) {
                text_addnl(t);
                insert_bytes(t, indent + pieces[i]);
            }
        }
        inserted = true;
    }
    if (inserted) {
        const int64_t end = text_getcur(t);
        const size_t mark = text_range_string(t, g, end).find("<>");
        if (mark != std::string::npos) {
            text_setcur(t, g + int64_t(mark));
            text_delete(t, 2);
            selfrom = selto = -1;
        }
    }
    // 9.
    const int64_t cur = text_getcur(t);
    if (v->imemode && v->selmode && v->hwnd) {
        SendMessage(v->hwnd, kMsgSelRange, uint64_t(g), cur);
    } else if (selfrom >= 0 && selfrom < selto) {
        text_setcur(t, selto);
        sel_set_range(v, selto, selfrom);
    }
    caret_sync(v);
    undo_group(t, 1);
    // 10 - 12. The remembered row comes back with the caret where the insertion left it.
    if (v->keepingline) v->keepoffset = text_getcur(t);
    view_keep_line(v, 0);
    vcmd_send_event(v, kEventEdited, 0);
    if (uint32_t(v->kind) == kKindPropField) prop_post_cmd(v, kEventEdited);
    v->imemarked = 0;
    if (hook) text_delhook(hook);
    // 13.
    if (wordpart) mac_post_key_to_focus(27);
    if (!japanese.empty()) {
        caret_to_text(v);
        insert_bytes(t, japanese);
        caret_sync(v);
    }
    // 14.
    vcmd_send_event(v, kEventAccepted, 0);
    return v;
}
