#include "smart/qinreq.h"

#include <pthread.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "base/chr.h"
#include "text/fileutil.h"
#include "base/id.h"
#include "text/recfield.h"
#include "edit/caret.h"
#include "edit/caretsearch.h"
#include "edit/sel.h"
#include "edit/vcmd.h"
#include "frame/hist.h"
#include "host/msg.h"
#include "host/thr.h"
#include "host/winmsg.h"
#include "host/wnd.h"
#include "ime/comp.h"
#include "ime/imecmd.h"
#include "ime/ime.h"
#include "ime/imekeys.h"
#include "ime/imepool.h"
#include "ime/roma.h"
#include "markup/styletype.h"
#include "markup/synhl.h"
#include "markup/cond.h"
#include "settings/cfgstate.h"
#include "settings/prefs.h"
#include "smart/ana.h"
#include "smart/qin.h"
#include "smart/qinchoose.h"
#include "smart/qinfile.h"
#include "smart/qinline.h"
#include "smart/qinscan.h"
#include "smart/qincollect.h"
#include "smart/qinsort.h"
#include "text/format.h"
#include "text/linetab.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textchr.h"
#include "text/textline.h"
#include "text/textstr.h"
#include "ui/statmsg.h"
#include "view/dizaro.h"
#include "view/viewkind.h"
#include "view/viewwnd.h"

std::atomic<int> qin_collect_stop{0};

namespace {

constexpr uint32_t kPropListKind = 32292632;
constexpr uint32_t kFindDialogKind = 47601293;
constexpr uint64_t kFolderQuery = 748520;
constexpr uint32_t kWordPartCmd = 568789245;
constexpr uint32_t kAnnounceEvent = 1097076325;
constexpr uint32_t kFileEvent = 1097076330;
constexpr uint32_t kOptNoWholeText = 1u << 12;  // of the application's option word

// "補完候補作成中...", "候補一覧更新中 [Esc]=中止", "完了", "／", "・"
constexpr const char kMaking[] = "\x95\xE2\x8A\xAE\x8C\xF3\x95\xE2\x8D\xEC\x90\xAC\x92\x86...";
constexpr const char kQuietMaking[] = "  ...";
constexpr const char kUpdating[] = "\x8C\xF3\x95\xE2\x88\xEA\x97\x97\x8DX\x90V\x92\x86 [Esc]=\x92\x86\x8E~";
constexpr const char kDone[] = "\x8A\xAE\x97\xB9";
constexpr const char kWideSlash[] = "\x81^";
constexpr const char kMiddleDot[] = "\x81" "E";

// The hand-over of a request between the collector and the UI thread: the request on the
// thread, and one posted to its view but not finished yet.
std::mutex g_handover;
QINREQ* g_running = nullptr;
QINREQ* g_posted = nullptr;

bool collecting() {
    std::lock_guard lk(g_handover);
    return qin_table[QIN_SLOT_THREAD] != nullptr;
}

char* dup(const std::string& s) {
    char* p = static_cast<char*>(std::malloc(s.size() + 1));
    if (p) std::memcpy(p, s.c_str(), s.size() + 1);
    return p;
}

bool ident(uint8_t c) { return (chr_class[c] & (CHR_ALPHA | CHR_DIGIT | CHR_IDEXTRA)) && c < 0x80; }

bool view_composes(HVIEW v) { return (v->imemode && v->imecomplen) || v->sysimelen > 0; }

// The folder a path field completes in: what its window answers, without the last component
// when that is not a folder. Null when the window names none.
HTEXT field_folder(HVIEW v) {
    if (!v->hwnd) return nullptr;
    HTEXT out = text_new();
    if (!out) return nullptr;
    SendMessage(v->hwnd, WM_GETVAL, kFolderQuery, reinterpret_cast<int64_t>(out));
    std::string path = text_string(out);
    path.resize(std::min(path.size(), path.find_first_of("\r\n")));
    if (!path.empty() && !file_is_dir(path.c_str())) path.resize(path.find_last_of('/') + 1);
    text_empty(out, 0);
    if (path.empty()) {
        text_free(out);
        return nullptr;
    }
    text_addstr(out, path.c_str());
    return out;
}

bool in_highlight_match(HVIEW v) {
    const int64_t c = caret_offset(v);
    return allmatch_hit(v, c >= 0 ? c : text_getcur(v->text), nullptr, nullptr) != 0;
}

uint32_t doc_kind(HTEXT t) {
    const uint32_t syn = qin_syntax_kind(t);
    if (syn == 13 || syn == 20) return QK_CFAMILY;
    switch (t ? t->dockind : 0) {
    case 1: return QK_HTML;
    case 5: return QK_TEX;
    default: return 0;
    }
}

// Half-width reading of a composition: characters without a half-width form are kept, a final
// n becomes "ﾝ", and the one-byte punctuation of kana mode its ASCII counterpart.
std::string half_reading(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size();) {
        int n = std::max(1, code_charlen(s.c_str() + i));
        bool last = i + size_t(n) >= s.size();
        std::string ch = s.substr(i, size_t(n));
        if (last && (ch == "n" || ch == "N" || ch == "\x82\x8E" || ch == "\x82m")) {
            out += '\xDD';
            break;
        }
        uint16_t h = n > 1 ? chr_tohalfwidth(ch.c_str()) : 0;
        if (h) {
            out += char(h & 0xFF);
            if (h >> 8) out += char(h >> 8);
        } else {
            out += ch;
        }
        i += size_t(n);
    }
    if (out.size() == 1) {
        static const char from[] = "\xA1\xA2\xA3\xA4\xA5", to[] = ".[],/";
        if (const char* f = std::strchr(from, out[0]); f && out[0]) out = std::string(1, to[f - from]);
    }
    return out;
}

// The request's word from a range of the view's text; markup prefixes before it noted.
void take_range(QINREQ* r, HTEXT t, int64_t a, int64_t b) {
    r->pos = uint64_t(a);
    r->len = uint64_t(b - a);
    if (b <= a) return;
    int64_t bol = text_bol(t, a);
    std::string before = text_range_string(t, bol < 0 ? a : bol, a);
    size_t n = before.size();
    char c1 = n ? before[n - 1] : 0, c2 = n > 1 ? before[n - 2] : 0;
    if (c1 == '<') r->prefix = '<', r->prefix2 = c2 == '\\' ? '\\' : 0;
    else if (c1 == '/') r->prefix = '/', r->prefix2 = c2 == '<' ? '<' : 0;
    else if (c1 == '\\') r->prefix = '\\';
}

// The identifier before the caret; "." or "->" before it (or at the caret) asks for members.
void take_identifier(QINREQ* r, HTEXT t, int64_t caret) {
    int64_t bol = text_bol(t, caret);
    if (bol < 0) return;
    std::string line = text_range_string(t, bol, caret);
    // Step by characters so that a trail byte is never taken for a letter.
    size_t start = std::string::npos;
    for (size_t i = 0; i < line.size();) {
        int n = std::max(1, code_charlen(line.c_str() + i));
        if (n == 1 && ident(uint8_t(line[i]))) {
            if (start == std::string::npos) start = i;
        } else {
            start = std::string::npos;
        }
        i += size_t(n);
    }
    if (start != std::string::npos) {
        take_range(r, t, bol + int64_t(start), caret);
        std::string lead = line.substr(0, start);
        if (lead.ends_with(".") || lead.ends_with("->")) r->objtype = ana_var_type(t, bol + int64_t(start));
        return;
    }
    if (line.ends_with(".") || line.ends_with("->")) {
        r->objtype = ana_var_type(t, caret);
        r->pos = uint64_t(caret);
        r->len = 0;
    }
}

void free_req_strings(QINREQ* r) {
    std::free(r->word);
    std::free(r->rawword);
    std::free(r->kana);
    r->word = r->rawword = r->kana = nullptr;
}

void fill_word(QINREQ* r, const std::string& w, HTEXT t) {
    r->word = dup(w);
    r->wordlen = w.size();
    r->wordptr = text_posptr(t, int64_t(r->pos));
    int64_t bol = text_bol(t, int64_t(r->pos));
    r->lineptr = bol >= 0 ? text_posptr(t, bol) : nullptr;
}

// The composition's word: its bytes, its half-width reading, and typed keys over 3 bytes
// replacing it with their markup prefix stripped.
void take_composition(QINREQ* r, HVIEW v, HTEXT t) {
    int64_t start = v->sysimelen > 0 ? v->sysimestart : v->imecompstart;
    int64_t len = v->sysimelen > 0 ? v->sysimelen : v->imecomplen;
    if (len <= 0 || start < 0) return;
    r->pos = uint64_t(start);
    r->len = uint64_t(len);
    std::string w = text_range_string(t, start, start + len);
    r->flags |= QRQ_COMPOSING | QRQ_COMPREQ | ((v->imemode && !v->imealpha) ? QRQ_KANA : 0);
    r->kana = dup(half_reading(w));
    fill_word(r, w, t);
    std::string keys = ime_typed ? text_string(ime_typed) : std::string();
    if (keys.size() > 3) {
        std::string raw = keys;
        if (keys.starts_with("</")) keys.erase(0, 2), r->prefix = '/', r->prefix2 = '<';
        else if (keys.starts_with("<")) keys.erase(0, 1), r->prefix = '<';
        else if (keys.starts_with("\\") || keys.starts_with("/")) keys.erase(0, 1), r->prefix = '\\';
        std::free(r->word);
        r->word = dup(keys);
        r->wordlen = keys.size();
        if (raw.size() != keys.size()) r->rawword = dup(raw);
        r->wordptr = nullptr;
    }
}

// The romaji of a Latin word read as kana, when all of it converts.
void romaji_kana(QINREQ* r) {
    if (!r->word || !(chr_class[uint8_t(r->word[0])] & CHR_ALPHA) || uint8_t(r->word[0]) >= 0x80) return;
    HTEXT out = text_new();
    if (!out) return;
    const char* end = ime_romaji_convert(out, r->word, int64_t(r->wordlen), 0);
    if (end == r->word + r->wordlen && text_len(out)) r->kana = dup(text_string(out));
    text_free(out);
}

// The selection, when it lies within the caret's line and is not empty.
int qin_line_selection(HVIEW v, int64_t* a, int64_t* b) {
    if (v->sel.start >= v->sel.end || !v->text) return 0;
    int64_t s = int64_t(v->sel.start), e = int64_t(v->sel.end);
    int64_t eol = text_eolpos(v->text, s);
    if (eol < 0 || e > eol) return 0;
    *a = s, *b = e;
    return 1;
}

// The readings of the converted segments from the composition's start on, one per line, as
// long as they follow each other; null unless the first two are converted and the second is
// more than a lone "n" still being typed.
HTEXT composition_readings(HVIEW v, HTEXT t) {
    TextLocked lk(t);
    LINEREC* rec = nullptr;
    const WORDSEG* s = ime_segment_at(t, v->imecompstart, &rec);
    LINEANA* a = rec ? text_linerec_attr(t, rec) : nullptr;
    if (!s || !a || !a->segs) return nullptr;
    const WORDSEG* end = a->segs + a->nsegs;
    if (s < a->segs || s + 1 >= end || s->kind != WS_COMPOSE || s[1].kind != WS_COMPOSE) return nullptr;
    const int64_t at = rec->start + s[1].offset;
    const std::string second = text_range_string(t, at, at + s[1].len);
    if (second == "n" || second == "N" || second == "\x82\x6D" || second == "\x82\x8E") return nullptr;
    HTEXT out = text_new();
    if (!out) return nullptr;
    for (const WORDSEG* g = s; g < end && g->kind == WS_COMPOSE; g++) {
        if (g != s && g->offset != g[-1].offset + g[-1].len) break;
        if (!g->reading || !a->pool || g->reading >= a->poolsize) continue;
        text_gotoend(out);
        text_printf(out, "%s\r\n", a->pool + g->reading);
    }
    return out;
}

// Whether a ".class" section of the text type's API definition files has a class line (level
// 2, "..name") that names the type; a line of level 1 ends the section.
bool names_api_class(HTEXT src, const std::string& type) {
    bool found = false;
    for (uint32_t id = QIN_REF_TYPE1; id <= QIN_REF_TYPE4 && !found; id++) {
        HTEXT f = qin_ref_text(src, id);
        if (!f) continue;
        const std::string name = f->filename ? f->filename : "";
        if (name.starts_with("api://") || name.ends_with(".api")) {
            bool in = false;
            for (const std::string& line : qin_text_lines(f)) {
                if (!in) {
                    in = line == ".class";
                    continue;
                }
                if (line.starts_with("...") || !line.starts_with(".")) continue;
                if (!line.starts_with("..")) break;
                // npos - 2 still reads to the end of a line without fields.
                if (line.substr(2, line.find('\t') - 2) == type) {
                    found = true;
                    break;
                }
            }
        }
        text_free(f);
    }
    return found;
}

}  // namespace

void qin_req_free(QINREQ* r) {
    if (!r) return;
    free_req_strings(r);
    text_free(r->objtype);
    text_free(r->folder);
    text_free(r->readings);
    text_free(r->text);
    text_free(r->list);
    std::free(r);
}

int qin_wait_collector(int wait) {
    if (!collecting()) return 1;
    qin_set_collect_stop(1);
    if (wait) {
        for (int i = 0; i < 30 && collecting(); i++) usleep(100 * 1000);
        qin_set_collect_stop(0);
    }
    return collecting() ? 0 : 1;
}

std::string qin_search_text(bool ffind, uint32_t* flags) {
    if (flags) *flags = 0;
    HTEXT c = search_get_cond();
    if (!c) return {};
    std::string s = rec_getstring(c, SCF_FIND);
    if (ffind) {
        const uint8_t b = s.empty() ? 0 : uint8_t(s[0]);
        if (!(uint32_t(rec_getint(c, SCF_FFIND)) & 0x20000) || !(chr_class[b] & (CHR_ALPHA | CHR_DIGIT))) return {};
    }
    if (flags) *flags = search_cond_flags(c);
    return s;
}

void qin_put_imeja(QINREQ* r) {
    if (!r || !r->kana || !r->list) return;
    HTEXT wide = text_new();
    if (!wide) return;
    ime_widen_kana(wide, r->kana, int64_t(std::strlen(r->kana)), 2);
    std::string reading = text_string(wide);
    text_free(wide);
    text_gotoend(r->list);
    text_printf(r->list, "q:imeja\t%s\t%s\r\n", reading.c_str(), r->kana);
    if (std::strcmp(r->kana, "/") == 0) {
        text_printf(r->list, "q:imeja\t%s\t/\r\n", kWideSlash);
        text_printf(r->list, "q:imeja\t%s\t/\r\n", kMiddleDot);
    }
}

QINREQ* qin_make_request(HVIEW view, int flags) {
    if (!view || !view->text) return nullptr;
    const uint32_t f = uint32_t(flags);
    HVIEW src = view;
    if (!(f & QB_KEEPSOURCE) && !view_is_editor_view(view)) src = ime_candidate_view(view);
    if (!src || !src->text) src = view;
    qin_set_collect_stop(0);
    if (qin_build_stopped || (qin_pop.flags & QIN_EXPLICIT) || (qin_options() & QINO_CANDWIN) ||
        uint32_t(view->kind) == kPropListKind || in_highlight_match(view))
        return nullptr;
    if (f == 0) {
        uint32_t limit = cfg_prefs.qin_automax;
        if ((view->sysimelen > 0 && uint64_t(view->sysimelen) > limit) ||
            (view->imemode && view->imecomplen > limit)) {
            qin_popup_close(1);
            return nullptr;
        }
    } else if ((f & QB_STATUS) && qin_pop.popup) {
        SendMessage(qin_pop.popup, WM_CLOSE, 0, 0);
    }
    if (!qin_wait_collector(0)) {
        if (!(f & (QB_EXPLICIT | QB_KEEPSOURCE))) view_input_timer_start(view);
        return nullptr;
    }
    view_input_timer(view, 0);

    auto* r = static_cast<QINREQ*>(std::calloc(1, sizeof(QINREQ)));
    HTEXT list = r ? ime_new_listtext() : nullptr;
    if (!list) {
        std::free(r);
        return nullptr;
    }
    text_linetabinit(list);
    HTEXT t = view->text;
    caret_to_text(view);
    const int64_t caret = text_getcur(t);
    r->view = view;
    r->list = list;
    r->text = text_addref(src->text);
    r->started = GetTickCount();
    qin_list_set_source(list, r->text);
    if (f & QB_EXPLICIT) r->flags |= QRQ_EXPLICIT;
    if (f & QB_STATUS) r->flags |= QRQ_STATUS;
    if (f & QB_QUIET) r->flags |= QRQ_QUIET;
    if (f & QB_NOWORD) r->flags |= QRQ_NOWORD;
    if (f & QB_WHOLE) r->flags |= QRQ_WHOLE;
    if (((f & QB_WORDRANGE) && !(f & QB_DESCRIBE)) || ((f & QB_KEEPSOURCE) && (f & QB_WHOLE))) r->flags |= QRQ_HANDBACK;
    if (f & QB_ANNOUNCE) r->flags |= QRQ_ANNOUNCE;
    if (f & QB_DESCRIBE) r->flags |= QRQ_DESCRIBE;
    if (src != view) r->flags |= QRQ_OTHERSOURCE;
    if (f & QB_KEEPSOURCE) r->flags |= QRQ_SILENT;
    if (f & QB_PASS80) r->flags |= QRQ_PASS80;
    if (f & QB_RANGETHREAD) r->flags |= QRQ_ALWAYSTHREAD;
    if (f & QB_PASS400) r->flags |= QRQ_PASS400;
    if (f & QB_FINDTEXT) r->flags |= QRQ_FINDTEXT;
    if (uint32_t(view->kind) == kFindDialogKind) r->flags |= 1u << 17;

    if (f & QB_STATUS) {
        statmsg_show((f & QB_QUIET) ? kQuietMaking : kMaking);
        r->flags |= QRQ_STATUS;
    }
    if (uint32_t(view->historyid) == HIST_RECENTFILES) {
        r->flags |= QRQ_PATHFIELD;
        r->folder = field_folder(view);
    } else {
        r->listid = uint32_t(view->historyid);
    }
    if ((f & QB_EXPLICIT) && !(f & (QB_DESCRIBE | QB_KEEPSOURCE | QB_RANGETHREAD))) statmsg_show(kUpdating);
    r->kind = doc_kind(r->text);

    bool limits = false;  // the last four rules: prefixes and length limits apply
    if (f & QB_NOWORD) {
        r->word = dup("");
    } else if (f & (QB_FFIND | QB_FINDTEXT)) {
        std::string s = qin_search_text((f & QB_FFIND) != 0);
        r->pos = uint64_t(caret);
        r->len = s.size();
        fill_word(r, s, t);
    } else if (view_composes(view)) {
        take_composition(r, view, t);
    } else {
        limits = true;
        int64_t a = 0, b = 0;
        if ((f & QB_STATUS) && !(f & QB_RANGETHREAD) && qin_line_selection(view, &a, &b)) {
            take_range(r, t, a, b);
        } else if ((f & (QB_WORDRANGE | QB_RANGETHREAD)) && vcmd_search_range(view, &a, &b) && a >= 0 &&
                   b <= text_len(t)) {
            take_range(r, t, a, b);
            std::string lead = text_range_string(t, std::max<int64_t>(0, a - 2), a);
            if (lead.ends_with(".") || lead.ends_with("->")) r->objtype = ana_var_type(t, a);
        } else {
            take_identifier(r, t, caret);
        }
    }
    if (limits) {
        const bool automatic = !(f & (QB_EXPLICIT | QB_KEEPSOURCE));
        const uint64_t counted = r->len + (r->prefix ? 1 : 0);
        if (r->len && ((automatic && (counted < cfg_prefs.qin_wordmin || r->len > cfg_prefs.qin_wordmax)) ||
                       ((f & QB_KEEPSOURCE) && r->len == 1))) {
            r->len = 0;
        }
        std::string w = r->len ? text_range_string(t, int64_t(r->pos), int64_t(r->pos + r->len)) : std::string();
        fill_word(r, w, t);
        if (r->len && r->len >= cfg_prefs.qin_wordmin) romaji_kana(r);
    }
    if (!r->word) r->word = dup("");
    if (r->kana && view->imemode) r->readings = composition_readings(view, t);
    if (qin_syntax_kind(r->text) == 17 && !(r->flags & QRQ_WHOLE) && r->objtype &&
        names_api_class(r->text, text_string(r->objtype)))
        r->flags |= QRQ_CLASS;
    return r;
}

int qin_build(HVIEW view, int flags) {
    QINREQ* r = qin_make_request(view, flags);
    if (!r) return 0;
    if (!(r->flags & QRQ_NOWORD) && !r->len && !r->wordlen && !r->objtype) {
        r->flags |= QRQ_NOTHING;
        qin_finish(r);
        if (qin_options() & QINO_KEEPOPEN) view->imecomplen = 0;
        else qin_popup_close(1);
        vcmd_send_event(view, QIN_VIEW_EVENT, 0);
        return 0;
    }
    qin_start_collect(r, view);
    return 1;
}

void qin_start_collect(QINREQ* r, HVIEW v) {
    if ((r->flags & QRQ_ALWAYSTHREAD) || !(r->flags & QRQ_EXPLICIT)) {
        std::unique_lock lk(g_handover);
        if (qin_table[QIN_SLOT_THREAD]) {
            lk.unlock();
            qin_finish(r);
            if (!(r->flags & QRQ_SILENT) && v) view_input_timer_start(v);
            return;
        }
        if (!r->text->mutex) text_newmutex(r->text);
        r->flags |= QRQ_THREADED;
        if (v) v->qincollect = 1;
        g_running = r;
        pthread_t th = thr_create(qin_collect_thread, r);
        if (!th) {
            g_running = nullptr;
            r->flags &= ~QRQ_THREADED;
            lk.unlock();
            qin_collect(r);
            qin_finish(r);
            return;
        }
        pthread_detach(th);
        qin_table[QIN_SLOT_THREAD] = r;
        return;
    }
    qin_collect(r);
    qin_finish(r);
}

void qin_collect_handover(QINREQ* r) {
    std::unique_lock lk(g_handover);
    g_running = nullptr;
    HVIEW v = r->view;
    if (v && v->hwnd && !qin_collect_stop) {
        g_posted = r;
        PostMessage(v->hwnd, WM_ASYNCNOTIFY, QIN_EVENT_DONE, reinterpret_cast<int64_t>(r));
    } else {
        // Nobody waits for it: the view is gone or the request was stopped.
        r->view = nullptr;
        lk.unlock();
        qin_finish(r);
        lk.lock();
    }
    qin_table[QIN_SLOT_THREAD] = nullptr;
    qin_set_collect_stop(0);
}

void qin_collected(HVIEW v, QINREQ* r) {
    {
        std::lock_guard lk(g_handover);
        // A request left behind by a view that is gone was finished there.
        if (!r || r != g_posted) return;
        g_posted = nullptr;
    }
    if (r->view != v) r->view = nullptr;
    qin_finish(r);
}

void qin_view_gone(HVIEW v) {
    if (!v) return;
    if (v->qincollect) qin_wait_collector(1);
    QINREQ* orphan = nullptr;
    {
        std::lock_guard lk(g_handover);
        if (g_running && g_running->view == v) g_running->view = nullptr;
        if (g_posted && g_posted->view == v) {
            orphan = g_posted;
            g_posted = nullptr;
        }
    }
    if (orphan) {
        orphan->view = nullptr;
        qin_finish(orphan);
    }
    qin_forget_view(v);
}

void qin_finish(QINREQ* r) {
    if (!r) return;
    HVIEW v = r->view;
    const bool ui = pthread_equal(pthread_self(), mac_ui_thread) || !mac_ui_thread;
    if (v) {
        v->qincollect = 0;
        v->qinwhole = (r->flags & QRQ_WHOLE) ? 1 : 0;
        if ((r->flags & QRQ_COMPOSING) && !(r->flags & QRQ_NOTHING)) {
            int64_t start = v->sysimelen > 0 ? v->sysimestart : v->imecompstart;
            int64_t len = v->sysimelen > 0 ? v->sysimelen : v->imecomplen;
            if (uint64_t(start) != r->pos || uint64_t(len) != r->len) {
                view_input_timer_start(v);
                qin_req_free(r);
                return;
            }
        }
    }
    if ((app_option_word() & kOptNoWholeText) && (r->flags & QRQ_WHOLE)) r->flags |= QRQ_NOTHING;
    uint32_t popflags = 0;
    HTEXT list = r->list;
    if (list && !(r->flags & QRQ_NOTHING)) {
        qin_sort_candidates(list, r->objtype ? QIN_SORT_NONE : QIN_SORT_WORDS);
        if (r->flags & QRQ_HANDBACK) {
            if (!(r->flags & (QRQ_SILENT | QRQ_FILES))) {
                text_gotoend(list);
                text_printf(list, "q:local src:%p qinput:1\t%s\r\n", int64_t(reinterpret_cast<intptr_t>(r->text)), r->word);
            }
            text_rewind(list);
            if ((r->flags & QRQ_ANNOUNCE) && v && v->hwnd)
                PostMessage(v->hwnd, WM_ASYNCNOTIFY, kAnnounceEvent,
                            (r->flags & QRQ_FILES) ? 4 : (r->flags & QRQ_ALWAYSTHREAD) ? 2 : 0);
        } else if (((r->flags & QRQ_COMPOSING) || text_len(list)) && !(r->flags & QRQ_WHOLE)) {
            std::string org = std::string("q:org t:0 type:org\t") + (r->rawword ? r->rawword : r->word) + "\r\n";
            if (qin_options() & QINO_ORGFIRST) {
                text_rewind(list);
                text_insert(list, org.data(), TI_BYTES | uint32_t(org.size()));
                qin_put_imeja(r);
            } else {
                qin_put_imeja(r);
                text_gotoend(list);
                text_insert(list, org.data(), TI_BYTES | uint32_t(org.size()));
            }
            text_rewind(list);
        }
        if (!(r->flags & QRQ_INCOMPLETE) && r->done + 1 < r->total) popflags = QSP_MANY | QSP_ANALYSING;
        else if (r->flags & QRQ_INCOMPLETE) popflags = QSP_MANY;
    }
    bool shown = false;
    const bool has_lines = list && text_len(list) > 0;
    if (!v || !ui) {
        // Nobody to show it to: an open popup only gets its close timer.
        if (ui) qin_popup_close(0);
    } else if (r->flags & QRQ_NOTHING) {
        qin_popup_close(0);
    } else if (r->flags & QRQ_FILES) {
        for (text_rewind(list); !text_iseof(list);) {
            if (const char* name = qin_cand_file(list)) {
                HTEXT one = text_newstr(std::string(name, std::strcspn(name, "\r\n")).c_str());
                if (one && v->hwnd) PostMessage(v->hwnd, WM_ASYNCNOTIFY, kFileEvent, reinterpret_cast<int64_t>(one));
            }
            if (!text_linedown(list)) break;
        }
    } else if ((r->flags & QRQ_DESCRIBE) || !list) {
        if (has_lines) {
            text_rewind(list);
            qin_describe(list, qin_tag_id(text_lineptr_cur(list), id_pack("q")), 26260, nullptr);
        }
        qin_popup_close(0);
    } else if (r->flags & QRQ_SILENT) {
        qin_popup_close(0);
    } else if (has_lines || qin_pop.smart_view) {
        if (!view_composes(v)) {
            v->imecompstart = int64_t(r->pos);
            v->imecomplen = uint16_t(r->len);
        }
        qin_pop.target = v;
        qin_pop.source = qin_list_source(list);
        uint32_t sf = popflags | ((r->flags & QRQ_STATUS) ? QSP_FOCUS : 0) |
                      ((r->kind == QK_FLAG3 || r->kind == QK_PLAIN || r->kind == QK_HTML) ? QSP_WIDE : 0) |
                      ((r->flags & QRQ_OTHERSOURCE) ? QSP_FRAMEEDGE : 0);
        shown = qin_show_popup(list, sf) != nullptr;
        if (HVIEW lv = qin_list_view()) lv->qinwhole = (r->flags & QRQ_WHOLE) ? 1 : 0;
        vcmd_send_event(v, QIN_VIEW_EVENT, 0);
    } else {
        qin_popup_close(0);
    }
    if (ui) {
        const bool st = shown && (r->flags & QRQ_STATUS);
        qin_pop.flags = uint8_t((qin_pop.flags & ~(QIN_EXPLICIT | QIN_QUIET)) | (st ? QIN_EXPLICIT : 0) |
                                (st && (r->flags & QRQ_QUIET) ? QIN_QUIET : 0));
    }
    if (v && ui && (r->flags & QRQ_STATUS)) {
        statmsg_hide();
        if (!shown && !(r->flags & QRQ_QUIET) && v->hwnd) PostMessage(v->hwnd, WM_DOCOMMAND, kWordPartCmd, 0);
    }
    if (v && ui && (r->flags & QRQ_EXPLICIT) && !(r->flags & (QRQ_SILENT | QRQ_ALWAYSTHREAD | QRQ_DESCRIBE))) {
        statmsg_show(kDone);
        if (qin_pop.popup) PostMessage(qin_pop.popup, WM_DOCOMMAND, QIN_CMD_FOCUS, 0);
    }
    qin_req_free(r);
}

int qin_cmd_complete(HVIEW v) { return qin_build(v, 3); }
int qin_cmd_complete_quiet(HVIEW v) { return qin_build(v, 7); }
