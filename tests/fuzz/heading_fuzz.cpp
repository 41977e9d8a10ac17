// Headings of every text kind: the bytes as a document of each kind, every line's heading level
// and title kept inside its line, then the heading steps and block operations over the result.
// The bytes also serve as a text type's rules: their first six lines as heading rules, the next
// six as line-style rules, over the whole bytes as the document.
#include "base/mem.h"
#include "text/rec.h"
#include "text/recfield.h"
#include "fuzzcommon.h"
#include "markup/textstyle.h"
#include "markup/headblock.h"
#include "markup/heading.h"
#include "markup/headrule.h"
#include "markup/linerule.h"
#include "text/textline.h"
#include "view/dizaro.h"

namespace {

const uint8_t kKinds[] = {0, 1, 2, 5, 14, 15, 16, 22, 100, 101};

void walk(HTEXT t) {
    int64_t len = text_len(t);
    int lines = 0;
    for (int64_t ls = 0; ls >= 0 && ls < len && lines < 4000; ls = text_nextlinelog(t, ls), lines++) {
        HEADRANGE r{};
        int64_t phys = text_physpos(t, ls);
        int level = outline_heading_level(t, phys, &r);
        if (level < 0) abort();
        if (level > 0) {
            int64_t e = text_eolpos(t, ls);
            // The title lies in the text (an RSS title may take the line's break with it).
            if (r.start > uint64_t(len) || r.len > uint64_t(len) || ls + int64_t(r.start + r.len) > len ||
                (e >= 0 && ls + int64_t(r.start) > e))
                abort();
        }
        for (int limit : {1, 3, 6, 255}) {
            int64_t n = outline_find_next(t, phys, limit, lines & 9);
            if (n >= 0 && text_logpos(t, n) <= ls && text_logpos(t, n) != len) abort();
            int64_t p = outline_find_prev(t, phys, limit, lines & 4);
            if (p >= 0 && text_logpos(t, p) >= ls) abort();
        }
    }
}


// Block operations on the first few headings: a test, then the change it allowed.
void blocks(HTEXT t) {
    int done = 0;
    for (int64_t ls = 0; ls >= 0 && ls < text_len(t) && done < 8; ls = text_nextlinelog(t, ls)) {
        int level = outline_heading_level(t, text_physpos(t, ls), nullptr);
        if (level <= 0) continue;
        const char* p = text_physptr(t, text_physpos(t, ls));
        int flags = done & 1 ? OSB_RAISE : 0;
        if (outline_shift_block(t, p, flags | OSB_TEST)) outline_shift_block(t, text_physptr(t, text_physpos(t, ls)), flags);
        int64_t before = text_len(t);
        int mflags = done & (OMB_UP | OMB_SAMELEVEL);
        int can = outline_move_block(t, text_physptr(t, text_physpos(t, ls)), mflags | OMB_TEST);
        int moved = outline_move_block(t, text_physptr(t, text_physpos(t, ls)), mflags);
        if (moved && !can) abort();
        // A move keeps every byte (a last line may trade its break with the one before it).
        if (text_len(t) != before) abort();
        if (ls < text_len(t)) outline_set_level_at(t, text_physptr(t, text_physpos(t, ls)), done % 8);
        done++;
    }
}

// Every line's line-style rule and what it marks, inside the line.
void line_styles(HVIEW v) {
    HTEXT t = v->text;
    int64_t len = text_len(t);
    int lines = 0;
    for (int64_t ls = 0; ls >= 0 && ls < len && lines < 4000; ls = text_nextlinelog(t, ls), lines++) {
        HEADMATCH m{};
        int64_t phys = text_physpos(t, ls);
        int rule = outline_view_heading(v, phys, &m);
        if (rule < 0 || rule > 6 || m.form > 2) abort();
        int64_t e = text_eolpos(t, ls);
        int64_t n = (e < 0 ? len : e) - ls;
        if (rule && (m.start > uint64_t(n) || m.len > uint64_t(n) - m.start)) abort();
    }
}

void rules(const uint8_t* data, size_t size) {
    HTEXT t = fuzz::text_of(data, size);
    t->texttype = rec_new();
    std::string bytes = fuzz::str_of(data, size);
    size_t at = 0;
    for (uint32_t k = 0; k < 12 && at < bytes.size(); k++) {
        size_t e = bytes.find('\n', at);
        std::string rule = bytes.substr(at, e == std::string::npos ? std::string::npos : e - at);
        if (!rule.empty() && rule.back() == '\r') rule.pop_back();
        at = e == std::string::npos ? bytes.size() : e + 1;
        if (rule.empty()) continue;
        rec_settext(t->texttype, k < 6 ? HEADRULE_KEY1 + k : LINERULE_KEY1 + k - 6, rule.c_str());
    }
    t->headpatmode = 1;  // a type of its own: no other is assigned, and its rules count
    auto* v = static_cast<HVIEW>(mem_zalloc(sizeof(tagDIZARO)));
    v->text = t;
    walk(t);
    line_styles(v);
    blocks(t);
    walk(t);
    line_styles(v);
    // Freed and built again, as a change of the type does.
    outline_free_patterns(t);
    t->headpatmode = 1;
    walk(t);
    mem_free(v);
    text_free(t);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::start();
    if (size > 1 << 16) return 0;
    for (uint8_t kind : kKinds) {
        HTEXT t = fuzz::text_of(data, size);
        // The attributes that steer detection come from the first two bytes.
        uint8_t a = size ? data[0] : 0, b = size > 1 ? data[1] : 0;
        t->notypeauto = 1;
        t->dockind = kind;
        t->headopt = a & 1;
        t->mddialect = (a >> 1) & 3;
        t->mdvariant = (a >> 3) & 1;
        t->langclass = (a >> 4) & 7;
        t->pdfmode = b & 3;
        TEXTSTYLE tags{};
        if (b & 4) {
            tags.flags = 3u << STYLEF_SYNTAX_SHIFT;  // inline heading tags
            t->style = &tags;
        }
        walk(t);
        blocks(t);
        walk(t);
        t->style = nullptr;
        text_free(t);
    }
    rules(data, size);
    return 0;
}
