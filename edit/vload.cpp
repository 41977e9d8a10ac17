#include "edit/vload.h"

#include <string>

#include "view/ovw.h"
#include "base/id.h"
#include "text/textid.h"
#include "text/path.h"
#include "text/rec.h"
#include "text/recfield.h"
#include "base/codeconv.h"
#include "text/textconv.h"
#include "text/fileutil.h"
#include "text/winfile.h"
#include "edit/caret.h"
#include "edit/caretscroll.h"
#include "edit/typed.h"
#include "edit/vcmd.h"
#include "edit/viewinfo.h"
#include "edit/vsave.h"
#include "frame/frame.h"
#include "frame/frameload.h"
#include "markup/htmlroads.h"
#include "markup/styletype.h"
#include "markup/styleview.h"
#include "markup/synset.h"
#include "markup/textstyle.h"
#include "view/pdfroads.h"
#include "settings/cfgsys.h"
#include "text/linetab.h"
#include "text/load.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textline.h"
#include "text/tobj.h"
#include "text/undo.h"
#include "ui/window.h"
#include "view/displine.h"
#include "view/dizaro.h"
#include "view/view.h"
#include "view/viewapply.h"
#include "view/viewnotify.h"

namespace {

constexpr uint32_t kNotation = 934690;   // view property: the notation
constexpr uint32_t kReapplyKey = 4591;   // display settings that ask for a full re-apply
constexpr uint32_t kModifiedEvent = 34038581;
constexpr uint32_t kPdfExt = 20886;      // "pdf": a type extension that is looked through

std::string bytes_of(HTEXT t) {
    const char* p = t ? text_cstr(t) : nullptr;
    return p ? std::string(p, size_t(text_len(t))) : std::string();
}

// The path a source names: a text's whole content or a string, up to a line end.
std::string path_of(const void* src) {
    if (!src) return {};
    std::string s = text_ishandle(src) ? bytes_of(HTEXT(const_cast<void*>(src))) : std::string(static_cast<const char*>(src));
    size_t e = s.find_first_of("\r\n");
    if (e != std::string::npos) s.resize(e);
    return s;
}

// 1 when the file can be opened for reading.
bool readable(const std::string& path) {
    HANDLE h = file_open(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr);
    if (h == INVALID_HANDLE_VALUE || !h) return false;
    file_close(h);
    return true;
}

// Replaces the whole content by the bytes, with no undo record (the log is detached).
void put_content(HTEXT t, const std::string& bytes) {
    text_erase(t);
    if (!bytes.empty()) {
        text_rewind(t);
        text_insert(t, bytes.data(), TI_BYTES | uint32_t(bytes.size()));
    }
    text_rewind(t);
}

// The undo log keeps its records up to its cursor, which describe the edits that led to the
// content now loaded; the redo records after it belong to a content that no longer exists.
void trim_undo(HTEXT t) {
    UNDO* u = t->undo;
    if (!u || !u->log) return;
    HTEXT log = u->log;
    int64_t cur = text_getcur(log), len = text_len(log);
    if (len > cur) {
        text_setcur(log, cur);
        text_delete(log, len - cur);
    }
    u->savefloor = cur;
    if (u->asavemark > cur) u->asavemark = cur;
    u->mergekind = 0;
}

// The caret of every view to the offset, aligned to a character start.
void place_caret(HVIEW v, uint32_t flags, int64_t offset, int64_t line, bool byline) {
    HTEXT t = v->text;
    int64_t len = text_len(t);
    int64_t off = offset;
    if (flags & VLF_TOP) off = 0;
    else if (flags & VLF_END) off = len;
    else if (byline) {
        text_rewind(t);
        for (int64_t n = 1; n < line; n++)
            if (!text_linedown(t)) break;
        off = text_getcur(t);
    }
    if (off < 0) off = 0;
    if (off > len) off = len;
    text_setcur(t, off);
    text_chralignc(t);
    caret_set_textpos(v, text_getcur(t));
}

}  // namespace

int vcmd_load_file(HTEXT t, const void* src, uint32_t flags, const RECID* type) {
    if (!t) return 0;
    bool fromtext = (flags & VLF_FROMTEXT) && src && text_ishandle(src);
    // The path is copied: the text's own name, which loading frees, may be the source.
    std::string path = fromtext ? std::string() : path_of(src);
    bool pdf = t->pdf != nullptr;
    // A text source is in the internal code already: neither code nor line ends are re-applied.
    bool recode = !fromtext && src && !(flags & (VLF_RAW | VLF_NOCODE)) && !pdf;
    bool rebreak = !fromtext && src && !(flags & (VLF_RAW | VLF_NOBREAK)) && !pdf;
    uint32_t oldcode = t->code;
    uint32_t oldnl = uint32_t(t->newline);

    // The undo log is detached, so that emptying the text neither frees nor feeds it.
    UNDO* undo = t->undo;
    t->undo = nullptr;
    HVIEW first = t->view;
    int64_t offset = first ? caret_offset(first) : text_getcur(t);
    if (offset < 0) offset = text_getcur(t);
    int64_t line = fromtext ? text_curline(t) : 0;
    int64_t notation = first ? view_get_info(first, kNotation) : 0;
    int32_t row = first ? caret_row(first) : 0;
    uint8_t readonly = first ? first->readonly : 0;
    bool wasprot = vsave_write_protected(t);

    text_linetabclear(t);
    if (first) first->readonly = 0;
    RECID typeid_{};
    bool hastype = false;
    if (!type && !t->notypeauto) {
        if (HTEXT tt = style_text_type(t)) hastype = rec_getmsgid(tt, nullptr, &typeid_) != nullptr;
    }

    // Views drop what they built from the old content.
    view_line_texts_release(t, 0, text_len(t), 0);
    for (HVIEW v = t->view; v; v = view_nextview(v)) {
        ovw_release(v);
        layout_drop_lines(v, 1);
    }

    // The new content.
    int ok = 1;
    bool raw_after = false;  // the content is final: nothing is re-applied
    if (fromtext) {
        std::string bytes = bytes_of(HTEXT(const_cast<void*>(src)));
        view_text_bulk(t, 1);
        text_linetabfree(t);
        put_content(t, bytes);
        view_text_bulk(t, 0);
    } else if (t->archive) {
        text_erase(t);
        text_linetabfree(t);
        ok = text_road_or(0, html_roads.zip_reload_entry, t);
        raw_after = true;
    } else if (path.empty()) {
        text_erase(t);
        text_linetabfree(t);
        ok = src ? 0 : 1;
        raw_after = true;
    } else {
        uint32_t loadflags = TL_TRACKTIME;
        int32_t setting = cfg_sys_int(VLOAD_SETTING);
        if (uint32_t(setting) == VLOAD_READ) loadflags |= 0x1;
        else if (setting == int32_t(VLOAD_671)) loadflags |= 0x2;
        // A reload keeps the old content until the new one is in: a file that vanished or
        // cannot be read must not cost the user the text. Another file that fails leaves the
        // text empty.
        bool reload = t->filename && path_compare(path.c_str(), t->filename) == 0;
        if (reload && !readable(path)) {
            ok = 0;
        } else {
            std::string old = reload ? bytes_of(t) : std::string();
            uint32_t oldmod = t->modified, hasfile = t->hasfile, hasname = t->hasname;
            ok = text_loadfile(t, path.c_str(), loadflags);
            if (!ok && reload) {
                // It went between the look and the load.
                put_content(t, old);
                tobj_setstr(t, TP_FILENAME, path.c_str());
                t->hasfile = hasfile;
                t->hasname = hasname;
                t->newfile = 0;
                t->code = oldcode;
                t->newline = oldnl;
                t->modified = oldmod;
            } else if (!ok) {
                text_erase(t);
            }
        }
        if (!ok) {
            win_trace(reload ? "%s: the file could not be read again; the text is kept as it was\n"
                             : "%s: the file could not be loaded\n",
                      path.c_str());
            // A kept text no longer matches any file content.
            if (reload) t->modified = 1;
            raw_after = true;
        }
    }
    if (!raw_after && recode && code_textdecode(t, oldcode)) {
        t->code = oldcode;
        t->modified = 0;
    }
    if (!raw_after && rebreak) {
        if (oldnl == 1 || oldnl == 2) {
            // A text no one watches yet (a window read for a new tab) is changed in itself.
            const uint32_t eol = oldnl == 1 ? 126 : 438;
            if (!frame_widen_newlines(t, eol)) {
                if (HTEXT c = frame_load_newlines(t, eol)) {
                    put_content(t, bytes_of(c));
                    text_free(c);
                }
            }
        }
        t->newline = oldnl;
        t->modified = 0;
    }

    // The text type.
    if (type) {
        if (first) style_set_text_type(first, type);
        else style_assign(t, type, nullptr);
    } else if (hastype) {
        style_assign(t, &typeid_, first);
    }

    // The undo log comes back.
    t->undo = undo;
    if (ok && !raw_after) trim_undo(t);
    text_linetabclear(t);
    // A PDF document's structure is read again; its main text is shown anew below.
    bool maintext = false;
    if (t->lfmode != 0 && (pdf || t->dockind == PDF_DOCKIND)) {
        maintext = text_road_or(0, pdf_roads.attach, t, 1) && text_road_or(0, pdf_roads.has_main_text, t);
        if (maintext) view_text_bulk(t, 1);
    }

    // Every view is brought back inside one text-wide freeze.
    view_text_freeze(t, 1);
    for (HVIEW v = t->view; v; v = view_nextview(v)) {
        bool all = flags & VLF_APPLYALL;
        if (!all) {
            HTEXT rec = style_view_settings(v);
            all = rec && rec_gettext(rec, kReapplyKey);
        }
        style_view_reset(v);
        syn_build_rules(v);
        if (v->kind == 0) {
            v->readonly = 0;
            frame_refresh_file_attrs(v);
        }
        if (all) view_apply_settings(v, 0);
        else view_layout_reset(v);
        if (v == first) view_set_info(v, kNotation, notation);
        place_caret(v, flags, offset, line, fromtext);
        if (!(flags & (VLF_TOP | VLF_END))) caret_set_row(v, row);
    }
    // The first view gets its read-only state back, unless its file stopped being write-protected.
    if (first) {
        bool nowprot = vsave_write_protected(t);
        if (!(wasprot && !nowprot)) first->readonly = first->readonly | readonly;
        place_caret(first, flags, offset, line, fromtext);
        vcmd_send_event(first, kModifiedEvent, t->modified);
    }
    view_text_freeze(t, 0);
    if (maintext) {
        frame_open_main_text(t);
        view_text_bulk(t, 0);
        for (HVIEW v = t->view; v; v = view_nextview(v)) view_reload(v);
    }
    return ok;
}

int vcmd_open_file(HTEXT t, const void* src, uint32_t flags) { return vcmd_load_file(t, src, flags, nullptr); }

const char* vcmd_text_ext(HTEXT t) {
    static thread_local std::string ext;
    const char* name = t ? t->filename : nullptr;
    if (!name || !*name) return ".txt";
    const char* e = path_ext(name);
    if (!e || *e != '.') return ".txt";
    if (id_oftext(e + 1) != kPdfExt) return e;
    // A name such as "a.txt.pdf" is typed by the extension before the last one.
    std::string stem(name, size_t(e - name));
    const char* before = path_ext(stem.c_str());
    if (before && *before == '.' && before[1]) {
        ext = before;
        return ext.c_str();
    }
    return e;
}

int path_set_text_ext(HTEXT path, HTEXT t) {
    if (!path) return 0;
    std::string ext = vcmd_text_ext(t);
    return path_set_ext(path, ext.c_str());
}
