// Conversions that give or change texts: the converter's block becomes the text's buffer.
#include "text/textconv.h"

#include <cstdlib>

#include "base/code.h"
#include "text/text.h"

namespace {

// A new work text whose buffer is the block, the content before the gap; null (the block
// freed) when no text can be had.
HTEXT text_of(CODEBUF b) {
    if (!b.buf) return nullptr;
    HTEXT t = text_new();
    if (!t) {
        free(b.buf);
        return nullptr;
    }
    text_setsizes(t, b.init, b.init / 2);
    free(t->buf);
    t->buf = b.buf;
    t->buffsize = b.cap;
    t->gapstart = b.n;
    t->gapend = b.cap;
    t->cur = 0;
    t->modified = 0;
    t->modcount = 0;
    return t;
}

// Puts the content of r in place of t's whole content; r is freed. False when t cannot
// be changed, t then as it was.
bool replace_content(HTEXT t, HTEXT r) {
    bool ok = false;
    if (text_editable(t)) {
        int64_t old = text_len(t);
        // The new content goes in behind the old first, so a failure leaves t whole.
        text_setcur(t, old);
        int64_t added = text_len(r) ? text_insert(t, r, TI_WHOLE) : 0;
        if (added == text_len(r)) {
            text_setcur(t, 0);
            ok = old == 0 || text_delete(t, old) == old;
        } else if (added > 0) {
            text_setcur(t, old);
            text_delete(t, added);
        }
        text_setcur(t, 0);
    }
    text_free(r);
    return ok;
}

bool needs_no_work(uint32_t code) {
    return code == CODE_NONE || code == CODE_SJIS || code == CODE_ASCII || code == CODE_SJISEX;
}

// The text's bytes before and after its gap.
struct Pieces {
    const char *a = nullptr, *b = nullptr;
    int64_t na = 0, nb = 0;
};
Pieces pieces(HTEXT t) {
    Pieces p;
    if (!t || !t->buf) return p;
    p.a = t->buf;
    p.na = static_cast<int64_t>(t->gapstart);
    p.b = t->buf + t->gapend;
    p.nb = static_cast<int64_t>(t->buffsize - t->gapend);
    return p;
}

}  // namespace

HTEXT code_decode(const void* bytes, int64_t len, uint32_t code) {
    return text_of(code_decodebuf(bytes, len, code, false));
}

HTEXT code_encode(const void* bytes, int64_t len, uint32_t code, uint32_t options) {
    return text_of(code_encodebuf(bytes, len, code, options));
}

HTEXT code_encode2(const void* bytes, int64_t len, uint32_t code) { return code_encode(bytes, len, code, 0); }

HTEXT code_stream_end(CODESTREAM* s) { return text_of(code_stream_finish(s)); }

bool code_sjissingles(HTEXT t) {
    Pieces p = pieces(t);
    return code_sjisforms(p.a, p.na, p.b, p.nb);
}

int code_textdecode(HTEXT t, uint32_t code) {
    if (!t) return 0;
    if (code == CODE_SJIS) {
        Pieces p = pieces(t);
        if (!code_holds_sjis_single(p.a, p.na) && !code_holds_sjis_single(p.b, p.nb)) return 1;
    } else if (needs_no_work(code)) {
        return 1;
    }
    text_lock(t);
    text_cstr(t);  // the whole content in one piece from the buffer's start
    // A text no one watches, as a load fills it, takes the result's buffer, and its own
    // bytes go while they are read: the document is never there twice over.
    const bool quiet = t->buf && text_quiet(t);
    HTEXT r = t->buf ? text_of(code_decodebuf(t->buf, text_len(t), code, quiet)) : code_decode("", 0, code);
    int ok = 0;
    if (r && quiet) {
        ok = text_takecontent(t, r);
        text_free(r);
    } else {
        ok = r && replace_content(t, r);
    }
    text_unlock(t);
    return ok;
}

int code_textencodeex(HTEXT t, uint32_t code, uint32_t options) {
    if (!t) return 0;
    if (needs_no_work(code)) return 1;
    text_lock(t);
    text_cstr(t);
    HTEXT r = t->buf ? code_encode(t->buf, text_len(t), code, options) : code_encode("", 0, code, options);
    int ok = r && replace_content(t, r);
    text_unlock(t);
    return ok;
}

int code_textencode(HTEXT t, uint32_t code) { return code_textencodeex(t, code, 0); }
