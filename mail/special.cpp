// The store's own mailboxes and the filer's text objects made by kind.
#include "mail/special.h"

#include <cstring>
#include <string>

#include "base/datetime.h"
#include "text/fileutil.h"
#include "text/path.h"
#include "text/rec.h"
#include "text/recfield.h"
#include "edit/caret.h"
#include "edit/sel.h"
#include "html/htmlconv.h"
#include "host/msg.h"
#include "host/timer.h"
#include "host/winmsg.h"
#include "mail/filer.h"
#include "mail/fileritem.h"
#include "mail/mbx.h"
#include "mail/mbxint.h"
#include "mail/mbxline.h"
#include "mail/mbxmsg.h"
#include "mail/mime.h"
#include "markup/synlink.h"
#include "text/save.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/tobj.h"
#include "ui/filetree.h"
#include "ui/mtimer.h"
#include "ui/window.h"
#include "edit/viewinfo.h"
#include "view/dizaro.h"
#include "view/viewapply.h"
#include "view/viewwnd.h"

using namespace mbxi;

namespace {

constexpr uint32_t kKindKey = 1888;
constexpr uint32_t kIdA = 954095, kIdB = 1236805536, kIdB2 = 34362343;
constexpr RECID kA{2004434721u, 293546887u, 305893902u, 319000935u};
constexpr RECID kB{2004434721u, 293546887u, 305893902u, 319000934u};

// ごみ箱
constexpr char kTrashTitle[] = "\x82\xB2\x82\xDD\x94\xA0";
// メモ
constexpr char kMemoTitle[] = "\x83\x81\x83\x82";
// フォルダはごみ箱へ移動できません\n
constexpr char kNoFolderTrash[] =
    "\x83t\x83H\x83\x8B\x83_\x82\xCD\x82\xB2\x82\xDD\x94\xA0\x82\xD6\x88\xDA\x93\xAE\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1\n";

HTEXT open_special(const char* path) {
    if (!fstat_of(native(ipath(path))).exists && !mbx_folder_create(path, MBXK_FILE)) return nullptr;
    HTEXT m = mbx_new();
    if (!m) return nullptr;
    tobj_setint(m, MBXP_BATCH, 1);
    if (!mbx_open(m, path)) {
        text_free(m);
        return nullptr;
    }
    return m;
}

void show_special(HTEXT (*open)(), uint32_t kind, const char* path, const char* title) {
    text_free(open());
    HTEXT req = rec_new();
    if (!req) return;
    rec_setint(req, 328, int32_t(kind));
    rec_settext(req, 388556550, path);
    rec_settext(req, 34038581, title);
    filer_open_dialog(req);
    text_free(req);
}

struct FILEROBJ {
    HTEXT opsource;
    HTEXT optarget;
};

FILEROBJ* fobj(HTEXT t) { return t && t->proc == filer_obj_proc ? static_cast<FILEROBJ*>(t->procdata) : nullptr; }

// The path of a query comes as a text (macro programs) or as a string (the view's drop).
const char* query_path(intptr_t lparam) {
    if (!lparam) return nullptr;
    if (text_ishandle(reinterpret_cast<const void*>(lparam))) return text_cstr(reinterpret_cast<HTEXT>(lparam));
    return reinterpret_cast<const char*>(lparam);
}

}  // namespace

// ---- Special mailboxes ----

int mbx_folder_create(const void* path, uint32_t kind) {
    if (!path || !file_mkdir(path)) return 0;
    const std::string folder = ipath(path);
    HTEXT cfg = mbx_cfg_load(folder.c_str());
    if (!cfg) return 1;
    RECID id{};
    rec_idnew(&id);
    rec_setmsgid(cfg, nullptr, &id);
    if (kind == 788175469u) kind = 608160;
    const bool base = kind == FILER_REQ_BASE;
    if (base) kind = 673349;
    rec_setidval(cfg, kKindKey, kind);
    if (base) rec_setint(cfg, FILER_REQ_BASE, 1);
    else {
        rec_setrecid(cfg, kIdA, &kA);
        rec_setrecid(cfg, kIdB, &kB);
        if (kind == 608160 || kind == 660511) rec_setrecid(cfg, kIdB2, &kB);
    }
    HTEXT file = text_newstr(folder.c_str());
    path_end_sep(file, 1);
    path_join(file, "mbx.cfg");
    text_saveas(cfg, text_cstr(file));
    text_free(file);
    text_free(cfg);
    return 1;
}

int mbx_folder_new(const void* path, uint32_t kind) { return mbx_folder_create(path, kind); }

HTEXT trash_open() { return open_special(MBX_TRASH_PATH); }
HTEXT memobox_open() { return open_special(MBX_MEMO_PATH); }

void trash_show() { show_special(trash_open, FILER_REQ_TRASH, MBX_TRASH_PATH, kTrashTitle); }
void memobox_show() { show_special(memobox_open, FILER_REQ_MEMO, MBX_MEMO_PATH, kMemoTitle); }

void trash_purge(uint32_t kind) {
    HTEXT m = mbx_new_windowless();
    if (!m) return;
    tobj_setint(m, MBXP_OPENNOW, 1);
    if (!mbx_open(m, kind == FILER_REQ_GENE ? MBX_GENE_PATH : MBX_TRASH_PATH) || !mbx_wait_loaded(m)) {
        text_free(m);
        return;
    }
    SYSTEMTIME now{};
    FILETIME cutoff{};
    GetLocalTime(&now);
    SystemTimeToFileTime(&now, &cutoff);
    time_adddays(&cutoff, -7);
    tobj_setint(m, MBXP_SORT, MBXSORT_DEFAULT);
    tobj_setint(m, MBXP_BATCH, 1);
    // Deleting changes the list: collect the lines first.
    std::vector<std::string> due;
    for (int64_t i = 0, n = mbx_line_count(m); i < n; i++) {
        const std::string l = mbx_line_at(m, i);
        FILETIME d{};
        if (mbx_line_date(m, l.c_str(), &d) && CompareFileTime(&cutoff, &d) >= 0) due.push_back(l);
    }
    for (const std::string& l : due) mbx_delete_message(m, l.c_str());
    tobj_setint(m, MBXP_BATCH, 0);
    text_free(m);
}

int mbx_add_record(HTEXT mbx, HTEXT text) {
    if (!mbx) return 0;
    HTEXT rec = rec_new();
    if (!rec) return 0;
    rec_setbody(rec, text);
    const int ok = mbx_add_message(mbx, rec, 0);
    text_free(rec);
    return ok ? 1 : 0;
}

int memo_add(const void* text, uint32_t flags) {
    if (!text) return 0;
    HTEXT own = text_ishandle(text) ? nullptr : text_newstr(text);
    HTEXT t = own ? own : static_cast<HTEXT>(const_cast<void*>(text));
    HTEXT conv = (flags & 1) ? html_convert(t, 399648, 940484) : nullptr;
    HTEXT box = memobox_open();
    const int ok = box ? mbx_add_record(box, conv ? conv : t) : 0;
    text_free(box);
    text_free(conv);
    text_free(own);
    return ok;
}

HTEXT view_pick_text(HVIEW v) {
    if (!v || !v->text) return nullptr;
    HTEXT t = v->text;
    HTEXT out = text_new();
    if (!out) return nullptr;
    if (sel_nonempty(v)) {
        text_inspart(out, t, sel_start(v), sel_end(v));
        text_rewind(out);
        return out;
    }
    caret_to_text(v);
    int64_t len = 0;
    uint32_t kind = 0;
    text_movegap(t, -1);
    if (const char* p = syn_find_link(t, t->cur, &len, &kind, 0); p && len > 0) {
        text_addbytes(out, p, len);
    } else {
        int64_t n = 0;
        const char* l = text_line(t, &n);
        if (l) text_addbytes(out, l, n);
    }
    text_rewind(out);
    return out;
}

int memo_add_view(HVIEW v) {
    HTEXT t = view_pick_text(v);
    const int ok = t ? memo_add(t, v->htmlrender ? 1 : 0) : 0;
    text_free(t);
    return ok;
}

// ---- The file-operation object ----

intptr_t filer_obj_proc(HTEXT t, uint32_t msg, uint64_t wparam, intptr_t lparam) {
    FILEROBJ* o = fobj(t);
    switch (msg) {
    case TM_SETTEXT:
        if (o && (wparam == 25275 || wparam == 5888)) {
            HTEXT v = reinterpret_cast<HTEXT>(lparam);
            HTEXT& slot = wparam == 25275 ? o->opsource : o->optarget;
            if (v) rec_ownhtext(t, v);
            if (slot) rec_unownhtext(t, slot);
            slot = v;
            return 1;
        }
        break;
    case TM_QUERY: {
        const char* path = query_path(lparam);
        switch (wparam) {
        case FOP_NEWNAME: return o && path ? filer_copy_into_as(o->optarget, path, rec_getstring(t, FOP_NEWNAME).c_str(), t) : 0;
        case 207372399: return o && path ? filer_copy_into(o->optarget, path, t) : 0;
        case 250829861: {
            if (!path) return 0;
            if (path_kind(path) != MBXK_FILE && fstat_of(native(ipath(path))).dir) {
                win_trace("%s", kNoFolderTrash);
                return 0;
            }
            HTEXT trash = trash_open();
            HTEXT opts = rec_new();
            int ok = 0;
            if (trash && opts) {
                rec_setint(opts, FOP_ALL, 1);
                rec_setint(opts, FOP_TRASH, 1);
                ok = filer_copy_into(trash, path, opts) && !rec_getint(opts, FOP_CANCEL);
                if (ok) ok = file_tree_delete(path, t);
            }
            text_free(opts);
            text_free(trash);
            return ok ? 1 : 0;
        }
        case 1097416013: return path ? file_tree_delete(path, t) : 0;
        default: break;
        }
        break;
    }
    case TM_DESTROY:
        if (o) {
            t->procdata = nullptr;
            delete o;
        }
        break;
    default: break;
    }
    return tobj_defproc(t, msg, wparam, lparam);
}

HTEXT filer_obj_new() {
    HTEXT t = text_new();
    if (!t) return nullptr;
    tobj_setproc(t, filer_obj_proc);
    t->procdata = new FILEROBJ{};
    return t;
}

// ---- The message-text object ----

namespace {
HTEXT mrec(HTEXT t) { return t && t->proc == msgtext_obj_proc ? static_cast<HTEXT>(t->procdata) : nullptr; }
}  // namespace

intptr_t msgtext_obj_proc(HTEXT t, uint32_t msg, uint64_t wparam, intptr_t lparam) {
    HTEXT r = mrec(t);
    const uint32_t id = uint32_t(wparam);
    switch (msg) {
    case TM_GETSTR: return r ? reinterpret_cast<intptr_t>(rec_gettext(r, id)) : 0;
    case TM_GETINT: return r ? rec_getint(r, id) : 0;
    case TM_SETSTR: return r ? rec_settext(r, id, reinterpret_cast<const void*>(lparam)) : 0;
    case TM_SETINT: return r ? rec_setint(r, id, int32_t(lparam)) : 0;
    case TM_QUERY: {
        HTEXT ans = reinterpret_cast<HTEXT>(lparam);
        switch (id) {
        case 112921: {
            if (!ans || !r) return 0;
            const std::string prefix = r ? rec_getstring(r, 29553413) : std::string();
            HTEXT q = msg_quote_text(t, prefix.c_str());
            set_text(ans, q ? tstr(q) : std::string());
            text_free(q);
            return 1;
        }
        case 10732649: {
            if (!ans) return 0;
            int64_t n = 0;
            const char* l = text_line(t, &n);
            HTEXT p = l ? mbx_line_fileref_path(std::string(l, size_t(n)).c_str()) : nullptr;
            if (!p) return 0;
            set_text(ans, tstr(p));
            text_free(p);
            return 1;
        }
        case 34309699:
            if (ans) mime_decode_message(ans, 0);
            return 1;
        case 34310504:
            if (ans) mime_encode_message(ans);
            return 1;
        case 146345855: {
            const int32_t pos = r ? rec_getint(r, 112921) : 0;
            if (pos && ans) {
                t->kind = 2;
                msg_wrap_template(t, ans, pos);
            }
            return 1;
        }
        default: return 0;
        }
    }
    case TM_DESTROY:
        if (r) {
            t->procdata = nullptr;
            text_free(r);
        }
        return 0;
    default: return 0;
    }
}

HTEXT msgtext_obj_new() {
    HTEXT t = text_new();
    HTEXT r = text_new();
    if (!t || !r) {
        text_free(t);
        text_free(r);
        return nullptr;
    }
    tobj_setproc(t, msgtext_obj_proc);
    t->procdata = r;
    return t;
}

// ---- Message-text operations ----

HWND msg_layout_hidden(HTEXT text, int flag) {
    if (!text) return nullptr;
    text_rewind(text);
    HWND w = win_new_hidden();
    if (!w) return nullptr;
    HVIEW v = view_create(text, w, 7, FILER_ID_PREVIEW, 0);
    HVIEW v2 = view_create(text, w, 15, FILER_ID_PARTS, 0);
    if (v) {
        view_set_setting(v, 1406051425, 0);
        view_set_setting(v, 39056984, 80);
        if (!flag) view_set_info(v, 846328, 1);
        view_reload(v);
    }
    if (v2) view_reload(v2);
    return w;
}

namespace {

// The shown lines of a message: its body lines (the header rows are not shown), without the
// trailing lines that hold nothing but their line break.
std::vector<std::string> shown_lines(HTEXT t) {
    std::string s = tstr(t);
    size_t b = 0;
    if (t->recform || rec_namecolon(s.c_str())) {
        const int64_t bp = rec_bodypos(t);
        b = bp > 0 && size_t(bp) <= s.size() ? size_t(bp) : 0;
    }
    std::vector<std::string> lines = split_lines(s.substr(b));
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
}

}  // namespace

HTEXT msg_quote_text(HTEXT text, const void* prefix) {
    if (!text) return nullptr;
    std::string pre;
    if (prefix) {
        const char* p = nullptr;
        int64_t n = 0;
        if (rec_detail::bytesof(prefix, &p, &n) && p) pre.assign(p, size_t(n));
    }
    HTEXT out = text_new();
    if (!out) return nullptr;
    std::string s;
    for (const std::string& l : shown_lines(text)) s += pre + l + "\r\n";
    set_text(out, s);
    text_rewind(out);
    return out;
}

void msg_wrap_template(HTEXT text, HTEXT tmpl, int64_t pos) {
    if (!text || !tmpl) return;
    std::string all = tstr(text);
    size_t start = 0;
    if (text->recform || rec_namecolon(all.c_str())) {
        const int64_t bp = rec_bodypos(text);
        start = bp > 0 && size_t(bp) <= all.size() ? size_t(bp) : 0;
    }
    const bool html = all.find("<html") != std::string::npos || all.find("<HTML") != std::string::npos;
    size_t end = all.size();
    while (end > start && (all[end - 1] == '\n' || all[end - 1] == '\r')) end--;
    if (html) {
        size_t e = all.find("</body>", start);
        if (e == std::string::npos) e = all.find("</html>", start);
        if (e != std::string::npos) end = e;
    }
    std::string body = tstr(tmpl);
    if (tmpl->recform || rec_namecolon(body.c_str())) {
        const int64_t bp = rec_bodypos(tmpl);
        if (bp > 0 && size_t(bp) <= body.size()) body = body.substr(size_t(bp));
    }
    const size_t cut = std::min(body.size(), size_t(std::max<int64_t>(pos, 0)));
    std::string head = body.substr(0, cut) + "\r\n", tail = "\r\n" + body.substr(cut);
    if (html) {
        head = "<pre>\n" + head + "</pre>\n";
        tail = "<pre>\n" + tail + "</pre>\n";
    }
    all.insert(end, tail);
    all.insert(start, head);
    set_text(text, all);
    text_rewind(text);
}
