#include "html/deflate.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "text/text.h"
#include "text/textadd.h"
#include "text/tobj.h"
#include "ui/msgbox.h"
#include "ui/window.h"

namespace {

constexpr size_t kPiece = 0x40000;       // input piece and output buffer of one call
constexpr uint32_t kMaxStep = 1u << 30;  // growth step of a result, doubling up to this
// zlibの初期化エラー
const char MSG_ZINIT[] = "zlib\x82\xCC\x8F\x89\x8A\xFA\x89\xBB\x83G\x83\x89\x81[";

enum : uint8_t { DF_DEFLATE = 1, DF_INFLATE = 2 };

// The object's record. The streams never move once set up: zlib keeps their address.
struct DEFLATEDATA {
    uint8_t flags;
    z_stream c;
    z_stream d;
};

DEFLATEDATA* data_of(HTEXT obj) {
    return obj && obj->proc == deflate_on_message ? static_cast<DEFLATEDATA*>(obj->procdata) : nullptr;
}

// The stream of the flag: reset when it was set up before, else set up now. False when it
// cannot be, with the trace line; the flag then stays clear, so the next call tries again.
template <class Reset, class Init>
bool ready(DEFLATEDATA* d, uint8_t flag, z_stream* z, Reset reset, Init init) {
    if (d->flags & flag) {
        reset(z);
        return true;
    }
    *z = z_stream{};
    if (init(z) != Z_OK) {
        win_trace("%s", MSG_ZINIT);
        return false;
    }
    d->flags |= flag;
    return true;
}

// A result text filled block by block. While it fills, it is a byte array (record size 1)
// whose growth step follows its length, so appending stays linear however long it gets;
// finish() makes it a plain work text again.
struct Result {
    HTEXT t = text_new();
    bool ok = t != nullptr;
    Result() {
        if (t) text_setrecsize(t, 1);
    }
    ~Result() { text_free(t); }
    void add(const unsigned char* p, size_t n) {
        if (!ok || n == 0) return;
        int64_t len = text_len(t);
        t->growstep = static_cast<uint32_t>(std::clamp<int64_t>(len, kPiece, kMaxStep));
        ok = text_addbytes(t, p, static_cast<int64_t>(n)) == static_cast<int64_t>(n);
    }
    HTEXT finish() {
        if (!ok) return nullptr;
        HTEXT r = t;
        t = nullptr;
        r->growstep = 0;
        text_setrecsize(r, 0);
        r->modified = 0;
        text_rewind(r);
        return r;
    }
};

// One piece of the input after the other: the last one is to be finished.
struct Pieces {
    const unsigned char* p;
    size_t left;
    bool next(z_stream* z) {
        size_t k = std::min(left, kPiece);
        z->next_in = const_cast<unsigned char*>(p);
        z->avail_in = static_cast<uInt>(k);
        p += k;
        left -= k;
        return left == 0;
    }
};

}  // namespace

const char* deflate_source(const void* src, int64_t* n) {
    if (!src) {
        *n = 0;
        return "";
    }
    if (!text_ishandle(src)) {
        *n = static_cast<int64_t>(strlen(static_cast<const char*>(src)));
        return static_cast<const char*>(src);
    }
    auto* t = static_cast<HTEXT>(const_cast<void*>(src));
    text_cstr(t);
    *n = t->buf ? text_len(t) : 0;
    return t->buf ? t->buf : "";
}

HTEXT deflate_new() {
    HTEXT t = text_new();
    auto* d = static_cast<DEFLATEDATA*>(calloc(1, sizeof(DEFLATEDATA)));
    if (!t || !d) {
        free(d);
        text_free(t);
        return nullptr;
    }
    t->procdata = d;
    tobj_setproc(t, deflate_on_message);
    return t;
}

HTEXT deflate_bytes(HTEXT obj, const void* src, int64_t n) {
    DEFLATEDATA* d = data_of(obj);
    if (!d || n < 0 || (n && !src)) return nullptr;
    z_stream* z = &d->c;
    if (!ready(d, DF_DEFLATE, z, deflateReset,
               [](z_stream* s) { return deflateInit2(s, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY); }))
        return nullptr;
    Result out;
    std::vector<unsigned char> buf(kPiece);
    Pieces in{static_cast<const unsigned char*>(src), static_cast<size_t>(n)};
    int rc = Z_OK;
    while (rc == Z_OK && out.ok && in.left > 0) {
        int flush = in.next(z) ? Z_FINISH : Z_NO_FLUSH;
        do {
            z->next_out = buf.data();
            z->avail_out = kPiece;
            rc = deflate(z, flush);
            out.add(buf.data(), kPiece - z->avail_out);
        } while (rc == Z_OK && z->avail_out == 0 && out.ok);
        // A piece before the last is taken in whole once deflate leaves room over.
        if (rc == Z_BUF_ERROR && flush == Z_NO_FLUSH) rc = Z_OK;
    }
    if (n > 0 && rc != Z_STREAM_END) return nullptr;
    return out.finish();
}

HTEXT deflate_text(HTEXT obj, const void* src) {
    int64_t n = 0;
    const char* p = deflate_source(src, &n);
    return deflate_bytes(obj, p, n);
}

HTEXT inflate_bytes(HTEXT obj, const void* src, int64_t n, int64_t limit) {
    DEFLATEDATA* d = data_of(obj);
    if (!d || n < 0 || (n && !src)) return nullptr;
    z_stream* z = &d->d;
    if (!ready(d, DF_INFLATE, z, inflateReset, [](z_stream* s) { return inflateInit2(s, -15); })) return nullptr;
    Result out;
    std::vector<unsigned char> buf(kPiece);
    Pieces in{static_cast<const unsigned char*>(src), static_cast<size_t>(n)};
    int64_t total = 0;
    int rc = Z_OK;
    bool last = false;
    // An empty source still makes one call, which reports that no progress is possible.
    while (rc == Z_OK && !last && out.ok) {
        last = in.next(z);
        int flush = last ? Z_FINISH : Z_NO_FLUSH;
        do {
            // One byte of room beyond the limit tells a stream that ends there from a
            // longer one.
            size_t room = kPiece;
            if (limit >= 0) room = static_cast<size_t>(std::min<int64_t>(room, limit - total + 1));
            z->next_out = buf.data();
            z->avail_out = static_cast<uInt>(room);
            rc = inflate(z, flush);
            size_t got = room - z->avail_out;
            total += static_cast<int64_t>(got);
            if (limit >= 0 && total > limit) {
                rc = Z_BUF_ERROR;
                break;
            }
            out.add(buf.data(), got);
            // Only out of room: the stream goes on into the next buffer.
            if (rc == Z_BUF_ERROR && z->avail_out == 0) rc = Z_OK;
        } while (rc == Z_OK && z->avail_out == 0 && out.ok);
    }
    if (!out.ok) return nullptr;
    if (rc != Z_STREAM_END) {
        msgbox(0, "%d", rc);
        return nullptr;
    }
    return out.finish();
}

HTEXT inflate_text(HTEXT obj, const void* src) {
    int64_t n = 0;
    const char* p = deflate_source(src, &n);
    return inflate_bytes(obj, p, n, -1);
}

intptr_t deflate_on_message(HTEXT t, uint32_t msg, uint64_t wparam, intptr_t lparam) {
    if (msg != TM_DESTROY) return tobj_defproc(t, msg, wparam, lparam);
    auto* d = static_cast<DEFLATEDATA*>(t->procdata);
    if (d) {
        if (d->flags & DF_DEFLATE) deflateEnd(&d->c);
        if (d->flags & DF_INFLATE) inflateEnd(&d->d);
        free(d);
        t->procdata = nullptr;
    }
    return 1;
}
