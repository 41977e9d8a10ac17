// Word cache files from outside: the bytes are split into a ".wci" and a ".wcb" beside a fixture
// document, which is then opened and restored paragraph by paragraph. Whatever the files hold,
// a restored analysis stays inside its paragraph and its pool, and every paragraph can still be
// analysed.
//
// Layout: 4 bytes little-endian, the length of the ".wci" part (taken modulo the rest), then
// the ".wci" bytes, then the ".wcb" bytes.
//
// The same bytes are also a proofreading rule list run over the document, and a spelling word
// list that is indexed, looked up line by line and asked for proposals.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzzcommon.h"
#include "text/workdir.h"
#include "ime/anacache.h"
#include "ime/ime.h"
#include "ime/proof.h"
#include "ime/spell.h"
#include "ime/wcache.h"
#include "text/linetab.h"
#include "text/textadd.h"
#include "text/tobj.h"

namespace {

// Paragraphs of kana, kanji, katakana, ASCII and numerals, with an empty one and a short one.
const char kDoc[] =
    "\x8D\xA1\x93\xFA\x82\xCD\x89\x4A\x82\xAA\x8D\x7E\x82\xE9\x81\x42\n"            // 今日は雨が降る。
    "\x83\x7A\x83\x65\x83\x8B\x82\xC9\x94\x91\x82\xDC\x82\xE9 abc 123\n"             // ホテルに泊まる abc 123
    "\n"
    "ab\n"
    "\x8E\x4F\x95\x53\x93\xF1\x8F\x5C\x89\x7E\x82\xC5\x94\x83\x82\xC1\x82\xBD\n";  // 三百二十円で買った

std::string g_doc;

void check(HTEXT t) {
    for (int64_t n = 1;; n++) {
        LINEREC* r = text_linerec(t, n, 1);
        LINEANA* a = r ? text_linerec_attr(t, r) : nullptr;
        if (!a) break;
        ime_cache_restore(t, r);
        for (int i = 0; a->segs && i < a->nsegs; i++) {
            const WORDSEG& g = a->segs[i];
            if (g.offset + g.len > int64_t(linerec_len(r))) abort();
            if (g.reading && (!a->pool || g.reading >= a->poolsize || !memchr(a->pool + g.reading, 0, a->poolsize - g.reading)))
                abort();
        }
        if (!ime_para_analysis(t, n)) abort();
    }
}

// The bytes as a rule list: the findings stay inside the document.
void proofread(const uint8_t* data, size_t size) {
    HTEXT doc = fuzz::text_of(reinterpret_cast<const uint8_t*>(kDoc), sizeof kDoc - 1);
    HTEXT rules = text_new();
    text_addbytes(rules, data, int64_t(size));
    HTEXT out = proof_run(doc, rules);
    if (!out) abort();
    for (const char* p = text_cstr(out); *p;) {
        long long at = atoll(p), len = 0;
        const char* tab = strchr(p, '\t');
        if (tab) len = atoll(tab + 1);
        if (at < 0 || len < 0 || at + len > text_len(doc)) abort();
        const char* nl = strchr(p, '\n');
        if (!nl) break;
        p = nl + 1;
    }
    text_free(out);
    text_free(rules);
    text_free(doc);
}

// The bytes as a word list: every indexed word is found as it is written, and proposals for
// its lines (cut short) come back.
void spell(const uint8_t* data, size_t size) {
    HTEXT list = text_new();
    text_addbytes(list, data, int64_t(size));
    SPELLDIC* d = spelldic_build(list);
    HTEXT obj = proof_spell_new();
    if (!d || !obj) abort();
    tobj_send(obj, TM_SETTEXT, SPELL_USERLIST, reinterpret_cast<intptr_t>(list));
    const std::string s(reinterpret_cast<const char*>(data), size);
    int asked = 0;
    for (size_t at = 0; at < s.size();) {
        size_t e = s.find_first_of("\r\n", at);
        if (e == std::string::npos) e = s.size();
        const std::string w = s.substr(at, e - at);
        const char* p = spelldic_find(d, w.data(), int64_t(w.size()));
        if (p && memcmp(p + 1, w.data() + 1, w.size() - 1) != 0) abort();
        if (asked++ < 4) text_free(spell_suggest(obj, w.data(), int64_t(std::min<size_t>(w.size(), 12))));
        at = e + 1;
    }
    spelldic_free(d);
    text_free(obj);
    text_free(list);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::cfgdir();
    if (g_doc.empty()) g_doc = fuzz::file_of("doc.txt", reinterpret_cast<const uint8_t*>(kDoc), sizeof kDoc - 1);
    if (size < 4) return 0;
    uint32_t split = uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16 | uint32_t(data[3]) << 24;
    data += 4;
    size -= 4;
    split = size ? uint32_t(split % (size + 1)) : 0;

    HTEXT t = fuzz::text_of(reinterpret_cast<const uint8_t*>(kDoc), sizeof kDoc - 1);
    tobj_setstr(t, TP_FILENAME, g_doc.c_str());
    HTEXT folder = getworkfolder(t, WORKDIR_ID, 0);
    if (!folder) abort();
    std::string base = std::string(text_cstr(folder), size_t(text_len(folder))) + "doc.txt";
    text_free(folder);
    for (const auto& [ext, p, n] : {std::tuple<const char*, const uint8_t*, size_t>{".wci", data, split},
                                    {".wcb", data + split, size - split}}) {
        FILE* f = fopen((base + ext).c_str(), "wb");
        if (!f) abort();
        if (n && fwrite(p, 1, n, f) != n) abort();
        fclose(f);
    }
    t->ltattr = 1;
    text_linetabinit(t);
    check(t);
    ime_text_detach(t);
    text_free(t);
    proofread(data, size);
    spell(data, size);
    return 0;
}
