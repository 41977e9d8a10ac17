#include "ui/autosave.h"

#include "text/fileutil.h"
#include "text/path.h"
#include "text/format.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/code.h"
#include "base/datetime.h"
#include "text/recfield.h"
#include "edit/vload.h"
#include "frame/framename.h"
#include "frame/mailroads.h"
#include "host/msg.h"
#include "settings/cfgsys.h"
#include "settings/prefs.h"
#include "text/bk.h"
#include "text/load.h"
#include "text/save.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/tobj.h"
#include "text/undo.h"
#include "ui/statmsg.h"

namespace {

// 無題, 自動保存... %s (internal code).
constexpr char kUntitled[] = "\x96\xB3\x91\xE8";
constexpr char kStoring[] = "\x8E\xA9\x93\xAE\x95\xDB\x91\xB6... %s";
// Stored copies are in the internal code, marked so the mail store reads them back as such.
constexpr char kTypeHeader[] = "Content-Type: text/plain; charset=Divor-ERAra\r\nContent-Transfer-Encoding: 8bit\r\n";

constexpr int kKeepMessages = 10;
constexpr int64_t kCutLine = 50;
constexpr int64_t kKeepBytes = 5000000;

int g_storeoff = 0;
int g_sizeoption = 0;

std::string bytes_of(HTEXT t) {
    std::string s;
    if (!t) return s;
    int64_t pc[4];
    int k = text_splitrange(t, 0, text_len(t), pc);
    for (int i = 0; i < k; i++) s.append(t->buf + pc[2 * i], static_cast<size_t>(pc[2 * i + 1] - pc[2 * i]));
    return s;
}

HTEXT doc_of(HTEXT rec) { return rec ? static_cast<HTEXT>(rec_getptr(rec, ASF_DOC)) : nullptr; }

std::string field(HTEXT rec, uint32_t key) {
    char* v = rec_getdup(rec, key);
    std::string s = v ? v : "";
    free(v);
    return s;
}

void set_field(HTEXT rec, uint32_t key, const std::string& v) {
    if (v.empty()) rec_delete(rec, key);
    else rec_settext(rec, key, v.c_str());
}

bool has_backup(HTEXT doc) { return doc->undo && doc->undo->archive; }

// A value of a header line never spans lines: line breaks become blanks.
std::string one_line(std::string s) {
    for (char& c : s)
        if (c == '\r' || c == '\n') c = ' ';
    return s;
}

// The whole message: headers, the empty line, the content.
std::string message_bytes(const std::string& title, const std::string& display, HTEXT doc) {
    // The date orders the copies newest first in the mailbox's list.
    SYSTEMTIME st{};
    GetSystemTime(&st);
    FILETIME now{};
    SystemTimeToFileTime(&st, &now);
    HTEXT date = text_newf("%t", &now);
    std::string m = "From: " + one_line(title) + "\r\nSubject: " + one_line(display) + "\r\nDate: " +
                    (date ? std::string(text_cstr(date)) : std::string()) + "\r\n" + kTypeHeader + "\r\n";
    text_free(date);
    m += bytes_of(doc);
    return m;
}

// Replaces the body of the stored copy by the document's content, through the save's fresh
// file and rename. 0 when the message file could not be loaded or saved.
int rewrite_copy(const std::string& path, HTEXT doc) {
    HTEXT msg = text_new();
    if (!msg) return 0;
    int ok = 0;
    if (text_loadfile(msg, path.c_str(), 0) == 1) {
        int64_t body = rec_bodypos(msg);
        if (body < 0 || body > text_len(msg)) body = text_len(msg);
        text_setcur(msg, body);
        text_delete(msg, text_len(msg) - body);
        std::string b = bytes_of(doc);
        if (!b.empty()) text_insert(msg, b.data(), TI_BYTES | static_cast<uint32_t>(b.size()));
        // Written as it is: the internal code, its own line breaks, no question asked.
        msg->code = CODE_SJISEX;
        msg->newline = 0;
        msg->checkcodes = 0;
        msg->savemsgs = 0;
        msg->modified = 1;
        ok = text_save(msg);
    }
    text_free(msg);
    return ok;
}

// The store event's steps after the counters are set.
int store_copy(HTEXT rec, HTEXT doc) {
    // Documents with an open backup generation keep their copy there, for the history
    // dialog. The restore offered after a crash reads the mailbox alone, so the store keeps
    // a copy there as well.
    if (has_backup(doc)) bk_autosave(doc);
    char *title = nullptr, *display = nullptr;
    autosave_titles(doc, &title, &display);
    std::string t = title ? title : "", d = display ? display : "";
    free(title);
    free(display);
    if (t != field(rec, ASF_TITLE)) autosave_bind(rec, doc);
    std::string path = field(rec, ASF_PATH);
    // A copy whose file went away is stored anew rather than lost.
    if (!path.empty() && rewrite_copy(path, doc)) return 1;
    HTEXT mbx = autosave_open_mbx();
    if (!mbx) {
        rec_delete(rec, ASF_PATH);
        return 0;
    }
    tobj_setint(mbx, MBXP_UPDATES, 1);
    HTEXT msg = text_new();
    std::string m = message_bytes(field(rec, ASF_TITLE), field(rec, ASF_DISPLAY), doc);
    int ok = msg && text_insert(msg, m.data(), TI_BYTES | static_cast<uint32_t>(m.size())) >= 0 &&
             text_road_or(0, mail_roads.add_message, mbx, msg, 0u);
    if (ok && msg->filename) rec_settext(rec, ASF_PATH, msg->filename);
    else rec_delete(rec, ASF_PATH);
    text_free(msg);
    tobj_setint(mbx, MBXP_UPDATES, 0);
    // Same-title messages go only once this copy is whole.
    if (ok) autosave_drop_same_title(mbx, rec);
    text_free(mbx);
    return ok ? 1 : 0;
}

void drop_copy(HTEXT rec, HTEXT doc) {
    std::string path = field(rec, ASF_PATH);
    if (path.empty()) return;
    text_road(mail_roads.file_delete, path.c_str());
    text_road(mail_roads.idx_delete, path.c_str());
    rec_delete(rec, ASF_PATH);
}

intptr_t record_proc(HTEXT t, uint32_t msg, uint64_t wparam, intptr_t lparam) {
    if (msg == TM_DESTROY) autosave_bind(t, nullptr);
    return tobj_defproc(t, msg, wparam, lparam);
}

intptr_t obj_proc(HTEXT t, uint32_t msg, uint64_t wparam, intptr_t lparam) {
    switch (msg) {
    case TM_SETTEXT:
        if (wparam == ASF_OBJDOC) {
            HTEXT doc = text_ishandle(reinterpret_cast<void*>(lparam)) ? reinterpret_cast<HTEXT>(lparam) : nullptr;
            autosave_bind(t, doc);
            if (doc) rec_setint(t, ASF_TICKED, doc->modcount);
            else rec_delete(t, ASF_TICKED);
            return 1;
        }
        break;
    case TM_COMMAND:
        if (wparam == ASE_CLOSE) return autosave_store(t, doc_of(t), ASE_CLOSE);
        if (wparam == ASE_TICK) {
            HTEXT doc = doc_of(t);
            if (!doc) return 0;
            if (!rec_has(t, ASF_TICKED) || rec_getint(t, ASF_TICKED) != doc->modcount) {
                rec_setint(t, ASF_TICKED, doc->modcount);
                autosave_store(t, doc, ASE_CHANGE);
            }
            return autosave_store(t, doc, ASE_TICK);
        }
        break;
    case TM_DESTROY: autosave_bind(t, nullptr); break;
    default: break;
    }
    return tobj_defproc(t, msg, wparam, lparam);
}

int64_t seconds_of(const FILETIME& ft) {
    return static_cast<int64_t>((static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime);
}

}  // namespace

void autosave_titles(HTEXT doc, char** title, char** display) {
    std::string t, d;
    if (doc) {
        if (doc->mailmode) {
            char* id = rec_gethdrdup(doc, REC_HDR_MSGID);
            char* s = rec_gethdrdup(doc, REC_HDR_SUBJECT);
            t = id ? id : "";
            d = s ? s : "";
            free(id);
            free(s);
        } else if (doc->filename && *doc->filename) {
            t = doc->filename;
            d = frame_text_name(doc);
        } else {
            // The display name gives the text its untitled number when it has none.
            d = frame_text_name(doc);
            char b[64];
            const char* ext = vcmd_text_ext(doc);
            snprintf(b, sizeof b, "%s%d%s", kUntitled, doc->untitled, ext ? ext : "");
            t = b;
        }
    }
    if (title) *title = strdup(t.c_str());
    if (display) *display = strdup(d.c_str());
}

int autosave_set_storeoff(int off) {
    int old = g_storeoff;
    g_storeoff = off ? 1 : 0;
    return old;
}

int autosave_size_option() { return g_sizeoption; }

int autosave_set_size_option(int mb) {
    int old = g_sizeoption;
    g_sizeoption = mb;
    return old;
}

HTEXT autosave_new(HTEXT doc) {
    HTEXT rec = text_new();
    if (!rec) return nullptr;
    tobj_setproc(rec, record_proc);
    if (doc) autosave_bind(rec, doc);
    return rec;
}

HTEXT autosave_obj_new() {
    HTEXT rec = text_new();
    if (rec) tobj_setproc(rec, obj_proc);
    return rec;
}

int autosave_bind(HTEXT rec, HTEXT doc) {
    if (!rec) return 0;
    rec_delete(rec, ASF_PATH);
    HTEXT old = doc_of(rec);
    if (old != doc) {
        rec_delete(rec, ASF_DOC);
        if (doc) {
            text_addref(doc);
            rec_setptr(rec, ASF_DOC, doc);
            // The frame gives the documents it shows their undo state; one that has it
            // opens its backup here.
            if (doc->undo) bk_start(doc);
        }
        text_free(old);
    }
    char *title = nullptr, *display = nullptr;
    autosave_titles(doc, &title, &display);
    set_field(rec, ASF_TITLE, title ? title : "");
    set_field(rec, ASF_DISPLAY, display ? display : "");
    free(title);
    free(display);
    return 1;
}

int autosave_store(HTEXT rec, HTEXT doc, uint32_t event) {
    if (!rec || !doc) return 0;
    if (event == ASE_CLOSE) {
        if (autosave_cleanup_due(ASAVE_CLEANKEY)) autosave_cleanup();
        if (!doc->modified) event = ASE_DROP;
        else if (!rec_has(rec, ASF_STORED) || rec_getint(rec, ASF_STORED) != doc->modcount) event = ASE_STORE;
        else return 0;
    }
    if (event == ASE_TICK) {
        uint32_t interval = cfg_prefs.asave;
        if (!rec_has(rec, ASF_CHANGED) || !interval || !doc->modified) return 0;
        uint32_t since = GetTickCount() - static_cast<uint32_t>(rec_getint(rec, ASF_CHANGED));
        if (since <= interval * 10000u) return 0;
        event = ASE_STORE;
    }
    switch (event) {
    case ASE_CHANGE: rec_setint(rec, ASF_CHANGED, static_cast<int32_t>(GetTickCount())); return 0;
    case ASE_DROP: drop_copy(rec, doc); return 1;
    case ASE_STORE:
        if (g_storeoff) return 0;
        statmsg_printf(kStoring, doc->filename ? doc->filename : field(rec, ASF_TITLE).c_str());
        rec_delete(rec, ASF_CHANGED);
        rec_setint(rec, ASF_STORED, doc->modcount);
        return store_copy(rec, doc);
    default: return 0;
    }
}

HTEXT autosave_open_mbx() {
    HTEXT dir = path_resolve(MBX_ASAVE_PATH);
    const bool there = dir && file_is_dir(dir);
    text_free(dir);
    if (!there) return tobj_create(TK_ASAVEMBX);
    HTEXT m = text_road_or<HTEXT>(nullptr, mail_roads.mbx_new);
    if (m && text_road_or(0, mail_roads.mbx_open, m, MBX_ASAVE_PATH)) return m;
    text_free(m);
    return nullptr;
}

HTEXT autosave_stored_mbx() {
    HTEXT dir = path_resolve(MBX_ASAVE_PATH);
    const bool there = dir && file_is_dir(dir);
    text_free(dir);
    HTEXT m = there ? text_road_or<HTEXT>(nullptr, mail_roads.mbx_new) : nullptr;
    if (!m) return nullptr;
    tobj_setint(m, MBXP_OPENNOW, 1);
    if (text_road_or(0, mail_roads.mbx_open, m, MBX_ASAVE_PATH) && text_road_or(0, mail_roads.mbx_wait_loaded, m))
        return m;
    text_free(m);
    return nullptr;
}

int autosave_drop_same_title(HTEXT mbx, HTEXT rec) {
    if (!mbx || !rec) return 0;
    std::string title = field(rec, ASF_TITLE), own = field(rec, ASF_PATH);
    if (title.empty()) return 0;
    int n = 0;
    const MAILROADS& r = mail_roads;
    for (int64_t i = 0; i < text_road_or(int64_t(0), r.line_count, mbx);) {
        std::string line = text_road_or(std::string(), r.line_at, mbx, i);
        HTEXT p = text_road_or<HTEXT>(nullptr, r.entry_file, mbx, line.c_str());
        bool mine = p && text_len(p) == static_cast<int64_t>(own.size()) && own == text_cstr(p);
        text_free(p);
        if (!mine && text_road_or(std::string(), r.field, line, 5) == title &&
            text_road_or(0, r.delete_message, mbx, line.c_str()))
            n++;
        else i++;
    }
    return n;
}

int autosave_cleanup_due(uint32_t key) {
    HTEXT sys = cfg_sys_record();
    if (!sys) return 0;
    SYSTEMTIME st{};
    GetLocalTime(&st);
    FILETIME now{};
    SystemTimeToFileTime(&st, &now);
    int due = 1;
    char* v = rec_getdup(sys, key);
    FILETIME last{};
    if (v && *v && (time_parse(v, &last, time_bias()) & TMP_DATE)) {
        int64_t span = key == ASAVE_CLEANKEY ? 3600 : 86400;
        if (seconds_of(last) + span > seconds_of(now)) due = 0;
    }
    free(v);
    if (due) {
        GetSystemTime(&st);
        FILETIME utc{};
        SystemTimeToFileTime(&st, &utc);
        rec_setf(sys, key, "%t", &utc);
        text_save(sys);
    }
    text_free(sys);
    return due;
}

int autosave_cleanup() {
    HTEXT mbx = autosave_stored_mbx();
    if (!mbx) return 0;
    int n = 0;
    {
        tobj_setint(mbx, MBXP_SORT, MBXSORT_NEWEST);
        tobj_setint(mbx, MBXP_UPDATES, 1);
        const MAILROADS& r = mail_roads;
        int64_t count = text_road_or(int64_t(0), r.line_count, mbx);
        if (count > kKeepMessages) {
            int64_t from = count;
            if (count > kCutLine) from = kCutLine - 1;
            else {
                int64_t sum = 0;
                for (int64_t i = 0; i < count; i++) {
                    int64_t len = 0;
                    std::string line = text_road_or(std::string(), r.line_at, mbx, i);
                    if (text_road_or(0, r.entry_length, mbx, line.c_str(), &len)) sum += len;
                    if (sum > kKeepBytes) {
                        from = i;
                        break;
                    }
                }
            }
            while (text_road_or(int64_t(0), r.line_count, mbx) > from &&
                   text_road_or(0, r.delete_message, mbx, text_road_or(std::string(), r.line_at, mbx, from).c_str()))
                n++;
        }
        tobj_setint(mbx, MBXP_UPDATES, 0);
    }
    text_free(mbx);
    return n;
}
