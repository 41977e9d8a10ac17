#include "mail/webitem.h"

#include <cstring>
#include <string>
#include <string_view>

#include "base/code.h"
#include "text/charset.h"
#include "base/codeconv.h"
#include "text/textconv.h"
#include "text/codedetect.h"
#include "base/mem.h"
#include "text/path.h"
#include "text/recattr.h"
#include "text/recfield.h"
#include "host/http.h"
#include "host/shell.h"
#include "html/html.h"
#include "mail/mime.h"
#include "mail/sched.h"
#include "markup/styletype.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textstr.h"
#include "text/tobj.h"

namespace {

// Header fields kept from the item across a fetch (a field the item lacks goes too).
constexpr uint32_t kKeptIdentity[] = {17176, 30487561, 30474342, 31576, 17736644};  // Message-Id, In-reply-to, References, the conversion options
constexpr uint32_t kKeptSchedule[] = {SCHED_WORDS, SCHED_RECV};
// Options and results of the HTML conversion.
constexpr uint32_t HTC_DETECT = 150390, HTC_SCAN = 31584, HTC_TITLE = 34038581, HTC_LINK = 40406081;

std::string hdr(HTEXT rec, uint32_t id) {
    char* v = rec_gethdrdup(rec, id);
    std::string s = v ? v : "";
    mem_free(v);
    return s;
}

// The item's header lines up to its empty line.
template <typename F> void each_header_line(const std::string& s, F fn) {
    size_t i = 0;
    while (i < s.size()) {
        size_t e = s.find_first_of("\r\n", i);
        if (e == std::string::npos) e = s.size();
        if (e == i) break;  // the empty line
        fn(std::string_view(s).substr(i, e - i));
        i = e;
        if (i < s.size() && s[i] == '\r') ++i;
        if (i < s.size() && s[i] == '\n') ++i;
    }
}

bool has_separator(HTEXT rec) {
    const std::string s = text_string(rec);
    size_t i = 0;
    for (;;) {
        size_t e = s.find_first_of("\r\n", i);
        if (e == std::string::npos) return false;
        if (e == i) return true;
        i = e;
        if (s[i] == '\r') ++i;
        if (i < s.size() && s[i] == '\n') ++i;
    }
}

// The code the page declares (XML declaration or meta charset); 0 when none.
uint32_t declared_code(HTEXT response) {
    HTEXT copy = text_dup(response);
    HTEXT res = rec_new();
    uint32_t code = 0;
    if (copy && res) {
        rec_setint(res, HTC_DETECT, 1);
        rec_setint(res, HTC_SCAN, 1);
        html_to_text(copy, res);
        code = uint32_t(rec_getint(res, HTC_DETECT));
    }
    text_free(copy);
    text_free(res);
    return code;
}

uint32_t detected_code(HTEXT response) {
    int64_t b = rec_bodypos(response);
    const std::string s = text_string(response);
    HTEXT body = text_newstr(b >= 0 && size_t(b) <= s.size() ? s.substr(size_t(b)).c_str() : "");
    uint32_t c = body ? code_detect(body) : 0;
    text_free(body);
    return c;
}

bool is_html(HTEXT response) {
    std::string ct = hdr(response, REC_HDR_CTYPE);
    size_t e = ct.find_first_of("; \t");
    if (e != std::string::npos) ct.resize(e);
    return strcasecmp(ct.c_str(), "text/html") == 0;
}

}  // namespace

HTEXT webitem_new() {
    HTEXT t = text_new();
    if (t) tobj_setproc(t, webitem_proc);
    return t;
}

intptr_t webitem_proc(HTEXT t, uint32_t msg, uint64_t wparam, intptr_t lparam) {
    if (msg == TM_QUERY && wparam == WEB_FETCH) return http_build_request(reinterpret_cast<HTEXT>(lparam));
    return tobj_defproc(t, msg, wparam, lparam);
}

int http_build_request(HTEXT item) {
    if (!item) return 0;
    HTEXT req = rec_new();
    if (!req) return 0;
    std::string url;
    if (HTEXT esc = mac_url_escape(hdr(item, WEB_HDR_URL).c_str())) {
        url = text_string(esc);
        text_free(esc);
    }
    if (rec_hashdr(item, WEB_HDR_POST)) rec_settext(req, HTTP_METHOD, "POST");
    if (url.find("://") == std::string::npos) {
        url = "http://" + url;
        rec_sethdrtext(item, WEB_HDR_URL, url.c_str());
    }
    rec_settext(req, HTTP_URL, url.c_str());
    int r = http_fetch_item(item, req);
    if (r) {
        sched_after_fetch(item);
        rec_touch(item);
    }
    text_free(req);
    return r;
}

int http_fetch_item(HTEXT item, HTEXT request) {
    if (!item || !request) return 0;
    HTEXT response = http_get(request);
    if (!response) {
        rec_deletehdr(item, REC_HDR_SUBJECT);
        return 1;
    }
    int r = http_response_message(response, item);
    text_free(response);
    return r;
}

HTEXT http_get(HTEXT request) {
    if (!request) return nullptr;
    HTEXT copy = text_dup(request);
    if (!copy) return nullptr;
    HTEXT reply = mac_http_get(copy);
    if (reply) {
        std::string url = rec_getstring(copy, HTTP_URL);
        text_setcur(reply, 0);
        text_insbytes(reply, "\r\n", 2);
        text_setcur(reply, 0);
        rec_sethdrtext(reply, WEB_HDR_URL, url.c_str());
        const char* ext = path_ext(url.c_str());
        rec_sethdrtext(reply, REC_HDR_CTYPE, ext && *ext && style_is_image_ext(ext) ? "image" : "text/html");
        text_setcur(reply, 0);
    }
    text_free(copy);
    return reply;
}

int http_response_message(HTEXT response, HTEXT item) {
    if (!response || !item) return 0;
    text_setcur(response, 0);
    rec_unfold(response);
    if (!rec_hashdr(response, REC_HDR_DATE)) rec_copyhdr(response, REC_HDR_DATE, item);
    for (uint32_t id : kKeptIdentity) rec_copyhdr(response, id, item);
    each_header_line(text_string(item), [&](std::string_view line) {
        std::string l(line);
        if (!rec_isxfield(l.c_str())) return;
        int n = rec_fieldnamelen(l.c_str());
        if (n <= 0) return;
        std::string name = l.substr(0, size_t(n));
        rec_setrawbyname(response, name.c_str(), rec_skipsep(l.c_str() + n));
    });
    if (is_html(response)) {
        uint32_t code = code_recordcharset(response);
        if (!code) code = declared_code(response);
        if (!code) code = detected_code(response);
        if (!code) code = CODE_SJIS;
        code_setcharsetparam(response, code);
        code_textdecode(response, code);
        HTEXT res = rec_new();
        html_to_text(response, res);
        if (res) {
            if (rec_has(res, HTC_TITLE)) rec_sethdrtext(response, REC_HDR_SUBJECT, rec_getstring(res, HTC_TITLE).c_str());
            if (rec_has(res, HTC_LINK)) rec_sethdrtext(response, WEB_HDR_LINK, rec_getstring(res, HTC_LINK).c_str());
            text_free(res);
        }
    }
    if (!has_separator(response)) return 0;
    for (uint32_t id : kKeptSchedule) rec_copyhdr(response, id, item);
    mime_mark_internal(response);
    const std::string all = text_string(response);
    // The new content goes in before the old goes out: a failed insert keeps the item.
    const int64_t old = text_len(item);
    text_setcur(item, 0);
    if (!all.empty() && text_insbytes(item, all.data(), int64_t(all.size())) != int64_t(all.size())) return 0;
    text_setcur(item, int64_t(all.size()));
    text_delete(item, old);
    text_setcur(item, 0);
    return 1;
}
