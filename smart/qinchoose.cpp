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
#include "smart/qin.h"
#include "smart/qinline.h"
#include "smart/qinseam.h"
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

// The line at the text's cursor up to its LF, without the line break.
std::string current_line(HTEXT t) {
    const int64_t bol = text_bol(t, text_getcur(t));
    std::string l = text_range_string(t, bol, text_eolpos(t, bol));
    if (!l.empty() && l.back() == '\r') l.pop_back();
    return l;
}

std::string field(const std::string& line, int n) {
    size_t from = 0;
    for (int i = 1; i < n; i++) {
        from = line.find('\t', from);
        if (from == std::string::npos) return {};
        from++;
    }
    const size_t to = line.find('\t', from);
    return line.substr(from, to == std::string::npos ? std::string::npos : to - from);
}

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
    const std::string line = current_line(lv->text);
    const uint32_t kind = qin_tag_id(line.c_str(), id_pack("q"));
    if (kind == id_pack("imeja")) {
        HVIEW v = qin_pop.smart_view ? qin_pop.smart_view : qin_pop.target;
        const std::string reading = field(line, 3);
        if (!v || !v->text || reading.empty()) return 0;
        HTEXT cands = ime_candidates(v->text, reading.c_str(), IMEC_NOSORT, nullptr);
        HTEXT list = text_new();
        if (list) {
            const std::string head = "q:imeja\t" + field(line, 2) + "\r\n";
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
    // Document words; the search-field, multi-file and heading lists and the descriptions of
    // symbols come with the source analysis.
    if (HTEXT src = source_of(line); src && !std::strstr(line.c_str(), "qinput:") && kind != id_pack("grep") &&
                                     kind != id_pack("head"))
        return document_word(line, src, cmd);
    statmsg_show(kNoSecondLevel);
    return 0;
}
