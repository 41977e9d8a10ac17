// Second-level lists of the completion popup: the conversions of a Japanese word and the
// occurrences of a document word, shown in a nested popup beside the first one.
#include "smart/qinchoose.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "base/id.h"
#include "host/geom.h"
#include "host/winmsg.h"
#include "ime/ime.h"
#include "ime/imecand.h"
#include "edit/caret.h"
#include "smart/qin.h"
#include "smart/qinfile.h"
#include "smart/qinline.h"
#include "smart/qinreq.h"
#include "frame/framequery.h"
#include "text/load.h"
#include <algorithm>
#include "text/linetab.h"
#include "text/search.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textline.h"
#include "text/textstr.h"
#include "ui/statmsg.h"
#include "view/dizaro.h"

namespace {

constexpr uint32_t kDeeper = 626621, kOpen = 720770, kLessAfter = 22558368, kMoreBefore = 812101267,
                   kLessBefore = 22558375;
constexpr uint32_t kWordSearch = 0x22100;
// "2段階の候補はありません。"
const char kNoSecondLevel[] = "2\x92\x69\x8A\x4B\x82\xCC\x8C\xF3\x95\xE2\x82\xCD\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x81\x42";

HTEXT source_of(const std::string& line) {
    const char* v = std::strstr(line.c_str(), "src:");
    if (!v || (v != line.c_str() && v[-1] != ' ')) return nullptr;
    HTEXT s = reinterpret_cast<HTEXT>(uintptr_t(std::strtoull(v + 4, nullptr, 10)));
    return s && text_islive(s) ? s : nullptr;
}

HVIEW list_view_of(HWND popup) {
    HWND l = popup ? GetDlgItem(popup, int(QIN_LIST_ID)) : nullptr;
    return l ? l->view : nullptr;
}

// The current popup becomes the outer one (when none is kept) and the list opens beside it
// with its cursor on line `at`.
void show_nested(HTEXT list, int64_t at) {
    if (!qin_pop.outer) {
        qin_pop.outer = qin_pop.popup;
        qin_pop.popup = nullptr;
    }
    const int64_t pos = text_lineoffset(list, at);
    text_setcur(list, pos >= 0 ? pos : 0);
    qin_show_popup(list, QSP_KEEPROW);
    // A new popup's view starts at the top: the line goes under the cursor again.
    if (HVIEW lv = qin_list_view(); lv && lv->text && pos > 0) {
        text_setcur(lv->text, std::min(pos, text_len(lv->text)));
        caret_sync(lv);
    }
}

LINEANA* analysis_of(HTEXT t, LINEREC* r) {
    LINEANA* a = r ? text_linerec_attr(t, r) : nullptr;
    return a && a->segs ? a : nullptr;
}

size_t reading_len(const LINEANA* a, const WORDSEG* s) {
    return s->reading && a->pool && s->reading < a->poolsize ? std::strlen(a->pool + s->reading) : 0;
}

// The occurrences of a document word: the chosen one and every later segment like it.
int document_word(const std::string& line, HTEXT src, uint32_t cmd) {
    const int64_t at = qin_tag_int(line.c_str(), id_pack("para")) + qin_tag_int(line.c_str(), id_pack("off"));
    LINEREC* rec = nullptr;
    const WORDSEG* seg = ime_segment_at(src, at, &rec);
    LINEANA* a = analysis_of(src, rec);
    if (!seg || !a) return 0;
    int changed = 0;
    int64_t selected = 1;
    if (!qin_pop.outer) {
        qin_pop.before = 0;
        qin_pop.after = 1;
    } else {
        if (HVIEW shown = list_view_of(qin_pop.popup); shown && shown->text)
            selected = text_linenum(shown->text, text_getcur(shown->text));
        if (cmd == kLessAfter && qin_pop.after > 1) qin_pop.after--, changed = 1;
        else if (cmd == kDeeper && qin_pop.after < 255) qin_pop.after++, changed = 1;
        else if (cmd == kMoreBefore && qin_pop.before < 255) qin_pop.before++, changed = 1;
        else if (cmd == kLessBefore && qin_pop.before > 0) qin_pop.before--, changed = 1;
        if (!changed) return 0;
    }
    const std::string word = text_range_string(src, rec->start + seg->offset, rec->start + seg->offset + seg->len);
    const size_t rlen = reading_len(a, seg);
    HTEXT list = text_new();
    if (!list) return changed;
    qin_add_segment_range(list, src, rec, seg);
    const int64_t lines = text_linecount(src);
    const WORDSEG* after = seg + 1;
    for (int64_t n = text_linenum(src, rec->start); n >= 1 && n <= lines; n++) {
        LINEREC* r = text_linerec(src, n, 0);
        LINEANA* ra = analysis_of(src, r);
        if (!ra) continue;
        const WORDSEG* s = r == rec ? after : ra->segs;
        for (; s < ra->segs + ra->nsegs; s++) {
            if (s->kind != seg->kind || s->len != seg->len) continue;
            if ((rlen ? reading_len(ra, s) : size_t(s->len)) != (rlen ? rlen : size_t(seg->len))) continue;
            if (text_range_string(src, r->start + s->offset, r->start + s->offset + s->len) != word) continue;
            qin_add_segment_range(list, src, r, s);
        }
    }
    if (text_len(list) > 0) show_nested(list, selected);
    text_free(list);
    return changed;
}

// The candidate's file loaded into a new document text (its code detected and converted);
// an empty text when it cannot be loaded.
HTEXT loaded_file(HTEXT list) {
    const char* f = qin_cand_file(list);
    if (!f) return nullptr;
    const std::string path(f, std::strcspn(f, "\r\n"));
    HTEXT t = text_newdoc();
    if (t && !text_load(t, path.c_str())) {
        text_empty(t, 0);
        t->filename = strdup(path.c_str());
    }
    return t;
}

// "q:head" with the text's line at the "adr:" place of the candidate, and its file.
void head_list(HTEXT list, HTEXT text, HTEXT cands, const std::string& line) {
    const int64_t adr = qin_tag_int(line.c_str(), id_pack("adr"));
    const int64_t bol = text_bol(text, std::clamp<int64_t>(adr, 0, text_len(text)));
    text_setcur(text, bol < 0 ? 0 : bol);
    std::string here = bol < 0 ? std::string() : text_range_string(text, bol, text_eolpos(text, bol));
    while (!here.empty() && (here.back() == '\r' || here.back() == '\n')) here.pop_back();
    const std::string head = "q:head\t" + here + "\r\n";
    text_addbytes(list, head.data(), int64_t(head.size()));
    if (const char* f = qin_cand_file(cands)) {
        const std::string fn = "q:fname\t" + std::string(f, std::strcspn(f, "\r\n")) + "\r\n";
        text_addbytes(list, fn.data(), int64_t(fn.size()));
    }
}

// One line per match of the current search conditions' pattern: "adr:%d para:%d", TAB, the
// match and its call.
void grep_list(HTEXT list, HTEXT text) {
    uint32_t cond = 0;
    const std::string pattern = qin_search_text(false, &cond);
    if (pattern.empty()) return;
    const uint32_t flags = SRCH_ATSTART | (cond & (SRCH_FUZZY | SRCH_NOCASE | SRCH_NOWIDTH | SRCH_SKIPSYM |
                                                   SRCH_ESCAPES | SRCH_WORD | SRCH_REGEX));
    const std::string all = text_string(text);
    const char* base = all.c_str();
    int64_t mlen = 0;
    for (int64_t from = 0; from < int64_t(all.size());) {
        const int64_t m = text_find(text, from, int64_t(all.size()), pattern.c_str(), flags, &mlen);
        if (m < 0) break;
        const char* stop = qin_call_end(base + m + std::max<int64_t>(mlen, 1), base + all.size());
        std::string s = "adr:" + std::to_string(m) + " para:" + std::to_string(text_linenum(text, m)) + "\t";
        s.append(base + m, stop);
        s += "\r\n";
        text_addbytes(list, s.data(), int64_t(s.size()));
        from = m + std::max<int64_t>(mlen, 1);
    }
}

// "adr:%d", TAB, the match and its call for each match of the word; the line of the last
// match at or before place (1 when none).
int64_t word_matches(HTEXT list, HTEXT text, const std::string& word, int64_t place) {
    int64_t at = 1, n = 0;
    if (word.empty()) return at;
    const std::string all = text_string(text);
    const char* base = all.c_str();
    int64_t mlen = 0;
    for (int64_t from = 0; from < int64_t(all.size());) {
        const int64_t m = text_find(text, from, int64_t(all.size()), word.c_str(), kWordSearch | SRCH_ATSTART, &mlen);
        if (m < 0) break;
        const char* stop = qin_call_end(base + m + std::max<int64_t>(mlen, 1), base + all.size());
        std::string s = "adr:" + std::to_string(m) + "\t";
        s.append(base + m, stop);
        s += "\r\n";
        text_addbytes(list, s.data(), int64_t(s.size()));
        n++;
        if (m <= place) at = n;
        from = m + std::max<int64_t>(mlen, 1);
    }
    return at;
}

}  // namespace

const char* qin_call_end(const char* p, const char* end) {
    int depth = 0;
    while (p && p < end && *p != '\r' && *p != '\n' && *p != '\t') {
        if (*p == ';' && depth == 0) break;
        if (*p == '(') depth++;
        if (*p == ')') {
            if (depth == 0) break;
            if (--depth == 0) return p + 1;
        }
        const unsigned char b = static_cast<unsigned char>(*p);
        p += ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)) && p + 1 < end ? 2 : 1;
    }
    return p;
}

void qin_add_matches(HTEXT list, HTEXT text, const char* pattern) {
    if (!list || !text || !pattern || !*pattern) return;
    const std::string all = text_string(text);
    const char* base = all.c_str();
    const char* end = base + all.size();
    int64_t mlen = 0;
    for (int64_t from = 0; from < int64_t(all.size());) {
        const int64_t m = text_find(text, from, int64_t(all.size()), pattern, kWordSearch | SRCH_ATSTART, &mlen);
        if (m < 0) break;
        const char* stop = qin_call_end(base + m + std::max<int64_t>(mlen, 1), end);
        text_gotoend(list);
        text_addbytes(list, "\t", 1);
        text_addbytes(list, base + m, stop - (base + m));
        text_addbytes(list, "\r\n", 2);
        from = m + std::max<int64_t>(mlen, 1);
    }
}

void qin_add_segment_range(HTEXT list, HTEXT text, LINEREC* para, const WORDSEG* seg) {
    LINEANA* a = analysis_of(text, para);
    if (!list || !a || !seg || seg < a->segs || seg >= a->segs + a->nsegs) return;
    const int64_t i = seg - a->segs;
    const WORDSEG* first = a->segs + std::max<int64_t>(0, i - qin_pop.before);
    const int64_t from = para->start + first->offset;
    const int64_t j = i + std::max<int>(1, qin_pop.after);
    const int64_t to = j < a->nsegs ? para->start + a->segs[j].offset : text_eolpos(text, para->start);
    if (to <= from) return;
    const std::string piece = text_range_string(text, from, to);
    text_gotoend(list);
    text_addbytes(list, "\t", 1);
    text_addbytes(list, piece.data(), int64_t(piece.size()));
    text_addbytes(list, "\r\n", 2);
}

int qin_choose(HVIEW lv, uint32_t cmd) {
    if (!lv || !lv->text) return 0;
    const std::string line = qin_current_line(lv->text);
    const uint32_t kind = qin_tag_id(line.c_str(), id_pack("q"));
    if (kind == id_pack("imeja")) {
        HVIEW v = qin_pop.smart_view ? qin_pop.smart_view : qin_pop.target;
        const std::string reading = qin_line_field(line, 3);
        if (!v || !v->text || reading.empty()) return 0;
        HTEXT cands = ime_candidates(v->text, reading.c_str(), IMEC_NOSORT, nullptr);
        HTEXT list = text_new();
        if (list) {
            const std::string head = "q:imeja\t" + qin_line_field(line, 2) + "\r\n";
            text_addbytes(list, head.data(), int64_t(head.size()));
            if (cands) {
                const std::string more = text_string(cands);
                text_addbytes(list, more.data(), int64_t(more.size()));
            }
            show_nested(list, 1);
            text_free(list);
        }
        if (cands) text_free(cands);
        return 0;
    }
    const bool jump = cmd == kDeeper || cmd == kOpen;
    const bool nested = qin_pop.outer != nullptr;
    HTEXT src = source_of(line);
    if (kind == id_pack("grep") || kind == id_pack("head")) {
        HTEXT text = src ? text_addref(src) : loaded_file(lv->text);
        if (!text) return 0;
        if (jump && nested) {
            qin_jump_to_candidate(text->filename, kind == id_pack("head") ? 1 : 0, cmd == kOpen);
        } else if (HTEXT list = text_new()) {
            if (kind == id_pack("head")) head_list(list, text, lv->text, line);
            else grep_list(list, text);
            show_nested(list, 1);
            text_free(list);
        }
        text_free(text);
        return 0;
    }
    if (std::strstr(line.c_str(), "qinput:")) {
        if (!src) return 0;
        if (jump && nested) {
            qin_jump_to_candidate(src->filename, 0, 0);
            return 0;
        }
        HTEXT list = text_new();
        if (!list) return 0;
        const int64_t place = qin_tag_int(line.c_str(), id_pack("para")) + qin_tag_int(line.c_str(), id_pack("off"));
        const int64_t at = word_matches(list, src, qin_line_field(line, 2), place);
        show_nested(list, at);
        text_free(list);
        return 0;
    }
    if (kind == 10 || kind == 361 || kind == 389 || kind == 13025) {
        HVIEW v = qin_pop.target;
        HTEXT list = text_new();
        if (!list) return 0;
        const std::string pat = qin_line_field(line, 2);
        if (HTEXT files = v ? frame_tab_files(v) : nullptr) {
            const std::vector<std::string> paths = qin_text_lines(files);
            text_free(files);
            for (const std::string& path : paths) {
                if (path.empty()) continue;
                if (HTEXT t = text_newdoc()) {
                    if (text_load(t, path.c_str())) qin_add_matches(list, t, pat.c_str());
                    text_free(t);
                }
            }
        }
        for (uint32_t id = QIN_REF_WDIC0; v && v->text && id <= QIN_REF_TYPE4; id++) {
            if (HTEXT ref = qin_ref_text(v->text, id)) {
                qin_add_matches(list, ref, pat.c_str());
                text_free(ref);
            }
        }
        show_nested(list, 1);
        text_free(list);
        return 0;
    }
    if (!src) {
        HVIEW rv = lv->resultrec ? lv : nullptr;
        if (qin_describe(lv->text, kind, cmd, rv) == 0) statmsg_show(kNoSecondLevel);
        return 0;
    }
    if (src) return document_word(line, src, cmd);
    statmsg_show(kNoSecondLevel);
    return 0;
}
