#include "host/http.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "text/recfield.h"
#include "host/shell.h"
#include "platform/platform.h"
#include "text/text.h"
#include "text/textadd.h"
#include "base/trace.h"

namespace {

constexpr size_t kPiece = 8192;
// What an announced length may reserve at once; a larger body grows as it comes.
constexpr long long kMostReserved = 512ll << 20;

void trace_domain(const pf::StreamError& e) {
    switch (e.domain) {
    case pf::StreamError::Posix:
        win_trace("UNIX errno\n");
        win_trace("%s\n", strerror(int(e.code)));
        break;
    case pf::StreamError::OsStatus: win_trace("MacOS error code\n"); break;
    case pf::StreamError::Http: break;
    default: win_trace("other error domain\n"); break;
    }
}

// A field's raw bytes; false when the field is missing.
bool raw_field(HTEXT rec, uint32_t id, std::string* out) {
    int64_t n = 0;
    const char* p = rec_getraw(rec, id, &n);
    if (!p) return false;
    out->assign(p, size_t(n));
    return true;
}

}  // namespace

HTEXT mac_http_get(HTEXT request) {
    if (!request) return nullptr;
    std::string url, method = "GET";
    if (!raw_field(request, HTTP_URL, &url) || url.empty()) return nullptr;
    // The URL comes from a web item: outside input. A control character would end up in the
    // request line.
    for (unsigned char c : url)
        if (c < 0x20 || c == 0x7F) {
            win_trace("mac_http_get: the URL holds a control character\n");
            return nullptr;
        }
    if (raw_field(request, HTTP_METHOD, &method)) {
        bool token = !method.empty();
        for (char c : method) token = token && ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'));
        if (!token) {
            win_trace("mac_http_get: the method is no HTTP token\n");
            return nullptr;
        }
    }
    std::unique_ptr<pf::HttpStream> s = pf::HttpStream::create(method, mac_utf8_of(url.data(), int64_t(url.size())));
    if (!s) {
        win_trace("mac_http_get: the request cannot be made\n");
        return nullptr;
    }
    if (!s->open()) {
        win_trace("error\n");
        trace_domain(s->error());
    }
    // The body is gathered first and put into the text at once: appended piece by piece, a body
    // without line breaks would be moved again with every piece.
    std::string body;
    if (long long n = s->contentLength(); n > 0) body.reserve(size_t(std::min<long long>(n, kMostReserved)));
    char buf[kPiece];
    for (;;) {
        long n = s->read(buf, sizeof buf);
        if (n == 0) break;
        if (n < 0) {
            pf::StreamError e = s->error();
            win_trace("err : %d\n", int(e.code));
            trace_domain(e);
            break;
        }
        body.append(buf, size_t(n));
    }
    HTEXT t = text_newdoc();
    if (!t) return nullptr;
    // A buffer of the body's size: the body goes in with one copy.
    if (body.size() > kPiece && body.size() < UINT32_MAX) text_reset(t, uint32_t(body.size()), 0);
    if (!body.empty() && text_addbytes(t, body.data(), int64_t(body.size())) != int64_t(body.size())) {
        win_trace("mac_http_get: out of memory\n");
        text_free(t);
        return nullptr;
    }
    text_rewind(t);
    return t;
}
