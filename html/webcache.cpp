// The web-page cache and its download threads.
#include "html/webcache.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>

#include "base/code.h"
#include "base/codeb64.h"
#include "base/codeconv.h"
#include "text/textconv.h"
#include "base/datetime.h"
#include "text/fileutil.h"
#include "base/id.h"
#include "text/textid.h"
#include "base/mem.h"
#include "text/path.h"
#include "text/recfield.h"
#include "text/str.h"
#include "host/http.h"
#include "host/modal.h"
#include "host/thr.h"
#include "html/html.h"
#include "settings/cfg.h"
#include "settings/cfgsys.h"
#include "settings/presettext.h"
#include "text/save.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textline.h"
#include "text/textstr.h"
#include "ui/msgbox.h"
#include "ui/mtimer.h"
#include "ui/window.h"

namespace {

constexpr uint32_t WEB_KEY_FOLDER = 1399218966;
constexpr uint32_t HDR_FETCHED = 1456415717, HDR_CONVERT = 17736644, HDR_ADDRESS = 303817,
                   HDR_REDIRECT = 393747538;
constexpr uint32_t EXT_IMAGES[] = {9402, 13543, 21247, 487483};
// The engine that takes the words in "q" of "/search".
constexpr char SEARCH_ADDRESS[] = "https://www.google.com/search?q=";

std::atomic<int> g_downloads{0};

// 受信中です。強制終了しますか。
const char kQuitAsk[] =
    "\x8E\xF3\x90M\x92\x86\x82\xC5\x82\xB7\x81\x42\x8B\xAD\x90\xA7\x8FI\x97\xB9\x82\xB5\x82\xDC\x82\xB7\x82\xA9\x81\x42";

std::string field_of(const void* s) {
    int64_t n = 0;
    const char* p = text_fieldptr(s, &n);
    return p && n > 0 ? std::string(p, size_t(n)) : std::string();
}

std::string string_of(HTEXT t) {
    std::string s = t ? text_string(t) : std::string();
    if (t) text_free(t);
    return s;
}

bool ascii_nocase_prefix(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); i++) {
        unsigned char a = static_cast<unsigned char>(s[i]), b = static_cast<unsigned char>(prefix[i]);
        if (a >= 'A' && a <= 'Z') a = static_cast<unsigned char>(a + 32);
        if (b >= 'A' && b <= 'Z') b = static_cast<unsigned char>(b + 32);
        if (a != b) return false;
    }
    return true;
}

std::string folder() {
    std::string dir;
    if (HTEXT f = cfg_sys_folder(WEB_KEY_FOLDER)) {
        dir = string_of(f);
        if (!file_is_dir(dir.c_str())) dir.clear();
    }
    if (dir.empty()) {
        dir = string_of(cfg_doc_folder());
        if (dir.empty()) return dir;
        if (dir.back() != '/') dir += '/';
        dir += "web";
        file_mkdir_all(dir.c_str());
    }
    if (dir.back() != '/') dir += '/';
    return dir;
}

// A path the cache may write: no "." or ".." step, no NUL, CR or LF.
bool safe_path(std::string_view p) {
    if (p.find_first_of(std::string_view("\0\r\n", 3)) != std::string_view::npos) return false;
    size_t a = 0;
    while (a <= p.size()) {
        size_t b = p.find('/', a);
        if (b == std::string_view::npos) b = p.size();
        std::string_view step = p.substr(a, b - a);
        if (step == "." || step == "..") return false;
        a = b + 1;
    }
    return true;
}

std::string unescaped(const std::string& p) {
    HTEXT t = text_newstr(p.c_str());
    if (!t) return {};
    web_unescape_path(t);
    return string_of(t);
}

// The cache path of the address without the safety test; "" for other schemes.
std::string mapped(const std::string& a) {
    const uint32_t scheme = web_is_http(a.c_str());
    if (!scheme) return {};
    std::string rest = a.substr(scheme == 399904 ? 7 : 8), out;
    for (size_t i = 0; i < rest.size(); i++) {
        if (rest[i] == '/' && i + 1 < rest.size() && rest[i + 1] == '/') {
            out += "##";
            i++;
        } else if (rest[i] == ':' || rest[i] == '?') {
            out += '#';
        } else {
            out += rest[i];
        }
    }
    if (!rest.empty() && rest.back() == '/') out += "index.html";
    return folder() + out;
}

// The cache file of the address, "" when it has none or it is unsafe.
std::string cache_file(const std::string& a) {
    std::string p = mapped(a);
    if (p.empty() || !safe_path(p) || !safe_path(unescaped(p))) return {};
    if (web_is_page(a.c_str())) p += ".text";
    return p;
}

char* dup(const std::string& s) {
    char* p = static_cast<char*>(std::malloc(s.size() + 1));
    if (p) std::memcpy(p, s.c_str(), s.size() + 1);
    return p;
}

void job_free(DOWNLOADJOB* j) {
    if (!j) return;
    std::free(j->address);
    std::free(j->path);
    std::free(j->redirected);
    delete j;
}

// The response body for the address, or null when nothing came back.
HTEXT fetch(const std::string& address) {
    HTEXT req = rec_new();
    if (!req) return nullptr;
    rec_settext(req, HTTP_URL, address.c_str());
    HTEXT body = mac_http_get(req);
    text_free(req);
    if (body && text_len(body) == 0) {
        text_free(body);
        body = nullptr;
    }
    if (!body) win_trace("web: nothing received: %s\n", address.c_str());
    return body;
}

void make_folders(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash != std::string::npos && slash > 0) file_mkdir_all(path.substr(0, slash).c_str());
}

// Fetches the absolute images the page names into the cache.
void fetch_images(const std::string& page) {
    for (size_t at = 0; (at = page.find('<', at)) != std::string::npos; at++) {
        if (!ascii_nocase_prefix(std::string_view(page).substr(at + 1), "img")) continue;
        int64_t n = 0;
        const char* src = html_tag_attr(page.c_str() + at, "src", &n);
        if (!src || n <= 0) continue;
        const std::string a(src, size_t(n));
        const std::string path = cache_file(a);
        if (path.empty() || file_is_file(path.c_str())) continue;  // relative, other scheme, or there
        HTEXT img = fetch(a);
        if (!img) continue;
        make_folders(path);
        web_save(img, path.c_str());
        text_free(img);
    }
}

void* download_thread(void* arg) {
    auto* job = static_cast<DOWNLOADJOB*>(arg);
    web_download(job);
    job_free(job);
    g_downloads.fetch_sub(1);
    return nullptr;
}

}  // namespace

uint32_t web_is_http(const void* s) {
    int64_t n = 0;
    const char* p = text_fieldptr(s, &n);
    if (!p) return 0;
    uint32_t id = id_ofstr(s);
    if (id != 399904 && id != 14396563) return 0;  // "http", "https"
    int64_t k = id == 399904 ? 4 : 5;
    return n >= k + 3 && p[k] == ':' && p[k + 1] == '/' && p[k + 2] == '/' ? id : 0;
}

uint32_t web_url_ext(const void* path) {
    std::string p = field_of(path);
    size_t q = p.find_first_of("?#");
    if (q != std::string::npos) p.resize(q);
    size_t slash = p.rfind('/'), dot = p.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot + 1 >= p.size()) return 0;
    return id_oftext(p.c_str() + dot + 1);
}

int web_is_page(const void* address) {
    const uint32_t e = web_url_ext(address);
    for (uint32_t i : EXT_IMAGES)
        if (e == i) return 0;
    return 1;
}

HTEXT web_cache_folder() { return text_newstr(folder().c_str()); }

HTEXT web_cache_path(const void* address) {
    const std::string a = field_of(address);
    std::string p = mapped(a);
    if (p.empty() || !safe_path(p) || !safe_path(unescaped(p))) return nullptr;
    return text_newstr(p.c_str());
}

HTEXT web_cache_file(const void* address) {
    const std::string p = cache_file(field_of(address));
    return p.empty() ? nullptr : text_newstr(p.c_str());
}

int web_is_cache_path(const void* path) {
    int64_t n = 0;
    const char* p = path ? text_line(path, &n) : nullptr;
    if (!p || n <= 0) return 0;
    std::string_view s(p, size_t(n));
    s = s.substr(0, s.find_first_of("\t\r\n"));
    std::string dir = folder();
    return !dir.empty() && s.size() > dir.size() && ascii_nocase_prefix(s, dir) ? 1 : 0;
}

void web_unescape_path(HTEXT path) {
    if (!path) return;
    const std::string s = text_string(path);
    std::string out;
    char buf[16];
    for (size_t i = 0; i < s.size();) {
        int n = 0;
        if (s[i] == '&' && (n = html_entity_decode(s.c_str() + i, buf)) > 0) {
            out += buf;
        } else if (s[i] == '%' && (n = url_pct_decode_char(s.c_str() + i, buf)) > 0) {
            out += buf;
        } else {
            out += s[i];
            n = 1;
        }
        i += size_t(n);
    }
    text_clear(path);
    text_addbytes(path, out.data(), int64_t(out.size()));
    text_rewind(path);
}

int web_save(HTEXT t, const void* path) {
    if (!t || !path) return 0;
    if (text_saveas(t, path)) return 1;
    make_folders(field_of(path));
    return text_saveas(t, path) ? 1 : 0;
}

void web_download(DOWNLOADJOB* job) {
    if (!job || !job->address || !job->path) return;
    const bool forced = job->mode == WEB_RELOAD;
    if (forced) std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    const std::string address = job->address, path = job->path;
    make_folders(path);
    HTEXT body = fetch(address);
    if (!body) return;  // an empty page would stay cached for good
    if (web_is_page(address.c_str())) {
        HTEXT rec = text_newdoc();
        if (rec) {
            preset_text_jtext(rec);
            rec_sethdrint(rec, HDR_FETCHED, int32_t(time_nowpacked()));
            rec_sethdrint(rec, HDR_CONVERT, 1);
            rec_sethdrtext(rec, HDR_ADDRESS, address.c_str());
            if (job->redirected) rec_sethdrtext(rec, HDR_REDIRECT, job->redirected);
            rec_setbody(rec, body);
            if (!web_save(rec, path.c_str())) win_trace_show("save fail:%s\n", path.c_str());
            text_free(rec);
            mtimer_open_later(path.c_str(), forced ? "-top" : "-tagnul");
            if (job->images) fetch_images(text_string(body));
        }
    } else {
        web_save(body, path.c_str());
        mtimer_open_later(path.c_str(), "-top");
    }
    text_free(body);
}

int web_open_cached(const void* address, int flags) {
    const std::string a = field_of(address);
    const bool forced = flags & 1;
    if (!web_is_http(a.c_str())) return 0;  // another scheme: the caller hands it on
    std::string path = cache_file(a);
    if (path.empty()) {
        win_trace("web: refused: %s\n", a.c_str());
        return 1;
    }
    if (!forced && file_is_file(path.c_str())) {
        mtimer_open_later(path.c_str(), nullptr);
        return 1;
    }
    path = unescaped(path);
    if (!forced && file_is_file(path.c_str())) {
        mtimer_open_later(path.c_str(), nullptr);
        return 1;
    }
    auto* job = new DOWNLOADJOB{forced ? WEB_RELOAD : WEB_NORMAL, dup(a), dup(path), 1, nullptr};
    g_downloads.fetch_add(1);
    HTHREAD th = thr_create(download_thread, job);
    if (!th) {
        g_downloads.fetch_sub(1);
        job_free(job);
    } else {
        pthread_detach(th);
    }
    return 1;
}

HTEXT web_extract_multipart(HTEXT response) {
    if (!response) return nullptr;
    const std::string s = text_string(response);
    const std::string ct = [&] {
        char* v = rec_gethdrdup(response, 6004949);
        std::string r = v ? v : "";
        std::free(v);
        return r;
    }();
    size_t b = std::string::npos;
    for (size_t i = 0; i + 10 <= ct.size(); i++)
        if (ascii_nocase_prefix(std::string_view(ct).substr(i), "boundary=\"")) {
            b = i + 10;
            break;
        }
    if (b == std::string::npos) return nullptr;
    size_t e = ct.find('"', b);
    if (e == std::string::npos) return nullptr;
    const std::string delim = "--" + ct.substr(b, e - b);
    for (size_t at = s.find(delim); at != std::string::npos;) {
        size_t head = at + delim.size();
        size_t next = s.find(delim, head);
        std::string part = s.substr(head, next == std::string::npos ? std::string::npos : next - head);
        // The part's own headers end at the first empty line.
        size_t sep = part.find("\r\n\r\n");
        size_t skip = 4;
        if (sep == std::string::npos) sep = part.find("\n\n"), skip = 2;
        if (sep != std::string::npos) {
            const std::string heads = part.substr(0, sep);
            std::string low;
            for (char c : heads) low += char(c >= 'A' && c <= 'Z' ? c + 32 : c);
            const size_t ctp = low.find("content-type:");
            const size_t enc = low.find("content-transfer-encoding:");
            bool app = false, b64 = false;
            if (ctp != std::string::npos) {
                size_t v = low.find_first_not_of(" \t", ctp + 13);
                app = v != std::string::npos && low.compare(v, 11, "application") == 0;
            }
            if (enc != std::string::npos) {
                size_t v = low.find_first_not_of(" \t", enc + 26);
                b64 = v != std::string::npos && id_oftext(heads.c_str() + v) == 123506131;
            }
            if (app && b64) {
                const std::string data = part.substr(sep + skip);
                int64_t n = 0;
                char* raw = code_base64decodedup(data.data(), int64_t(data.size()), &n);
                if (!raw) return nullptr;
                HTEXT out = text_new();
                if (out) text_addbytes(out, raw, n), text_rewind(out);
                mem_free(raw);
                return out;
            }
        }
        at = next;
    }
    return nullptr;
}

void web_search(const void* words) {
    const std::string w = field_of(words);
    HTEXT u = code_encode(w.data(), int64_t(w.size()), CODE_UTF, 0);
    if (!u) return;
    html_form_encode(u);
    const std::string address = SEARCH_ADDRESS + string_of(u);
    web_open_cached(address.c_str(), 0);
}

int web_exit_check() {
    if (g_downloads.load() > 0 && msgbox_yesno("%s", kQuitAsk) != IDYES) return 0;
    return 1;
}

int web_active_downloads() { return g_downloads.load(); }
