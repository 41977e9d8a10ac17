// HTTP requests through libcurl, read as a stream: open runs the transfer until the response's
// head has arrived (or it failed), read hands out the body as it comes, pumping the transfer when
// nothing is buffered. Only http and https are allowed, certificates are checked, no proxy is
// taken from the environment and redirects are not followed.
#include <curl/curl.h>
#include <glib.h>
#include <openssl/ssl.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/platform.h"

namespace pf {
namespace {

constexpr long kBuffer = 256 * 1024;  // what the client takes from the socket at once

bool curlReady() {
    static bool ok = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return ok;
}

class CurlStream final : public HttpStream {
public:
    CurlStream() = default;
    ~CurlStream() override {
        if (multi_ && easy_) curl_multi_remove_handle(multi_, easy_);
        if (easy_) curl_easy_cleanup(easy_);
        if (multi_) curl_multi_cleanup(multi_);
    }

    bool make(const Utf8& method, const Utf8& url) {
        easy_ = curl_easy_init();
        multi_ = curl_multi_init();
        if (!easy_ || !multi_) return false;
        bool ok = curl_easy_setopt(easy_, CURLOPT_URL, url.c_str()) == CURLE_OK &&
                  curl_easy_setopt(easy_, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK &&
                  curl_easy_setopt(easy_, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") == CURLE_OK;
        if (!ok) return false;
        curl_easy_setopt(easy_, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(easy_, CURLOPT_PROXY, "");  // never the environment's proxy
        curl_easy_setopt(easy_, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
        curl_easy_setopt(easy_, CURLOPT_BUFFERSIZE, kBuffer);
        curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
        // What the macro programs' sockets trust, SSL_CERT_FILE included, is trusted here too.
        curl_easy_setopt(easy_, CURLOPT_SSL_CTX_FUNCTION, onSslContext);
        // A server that sends nothing for a minute ends the transfer: the waiting thread goes on.
        curl_easy_setopt(easy_, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(easy_, CURLOPT_LOW_SPEED_TIME, 60L);
        curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, onData);
        curl_easy_setopt(easy_, CURLOPT_WRITEDATA, this);
        curl_easy_setopt(easy_, CURLOPT_HEADERFUNCTION, onHeader);
        curl_easy_setopt(easy_, CURLOPT_HEADERDATA, this);
        if (method == "HEAD")
            curl_easy_setopt(easy_, CURLOPT_NOBODY, 1L);
        else if (method != "GET")
            curl_easy_setopt(easy_, CURLOPT_CUSTOMREQUEST, method.c_str());
        return curl_multi_add_handle(multi_, easy_) == CURLM_OK;
    }

    bool open() override {
        while (!headDone_ && !done_) pump();
        return error_.domain == StreamError::None;
    }

    long read(void* buffer, std::size_t size) override {
        if (size == 0) return 0;
        while (at_ == body_.size() && !done_) pump();
        if (at_ < body_.size()) {
            std::size_t n = std::min(size, body_.size() - at_);
            std::memcpy(buffer, body_.data() + at_, n);
            at_ += n;
            if (at_ == body_.size()) {
                body_.clear();
                at_ = 0;
            }
            return long(n);
        }
        return error_.domain == StreamError::None ? 0 : -1;
    }

    StreamError error() const override { return error_; }

    long long contentLength() const override {
        curl_off_t n = -1;
        if (!headDone_ || curl_easy_getinfo(easy_, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &n) != CURLE_OK) return -1;
        return n;
    }

private:
    // One round of the transfer: moves what is there, and waits for the socket when that was
    // nothing.
    void pump() {
        std::size_t had = body_.size();
        bool head = headDone_;
        int running = 0;
        if (curl_multi_perform(multi_, &running) != CURLM_OK) {
            finish(CURLE_FAILED_INIT);
            return;
        }
        int left = 0;
        while (CURLMsg* m = curl_multi_info_read(multi_, &left))
            if (m->msg == CURLMSG_DONE) finish(m->data.result);
        if (!done_ && running == 0) finish(CURLE_OK);
        if (!done_ && body_.size() == had && headDone_ == head) curl_multi_poll(multi_, nullptr, 0, 1000, nullptr);
    }

    void finish(CURLcode code) {
        done_ = true;
        headDone_ = true;
        // A response with an error status is still a response: its body is read like any other.
        if (code == CURLE_OK) return;
        long os = 0;
        curl_easy_getinfo(easy_, CURLINFO_OS_ERRNO, &os);
        if (os != 0 && (code == CURLE_COULDNT_CONNECT || code == CURLE_COULDNT_RESOLVE_HOST ||
                        code == CURLE_RECV_ERROR || code == CURLE_SEND_ERROR || code == CURLE_OPERATION_TIMEDOUT))
            error_ = {StreamError::Posix, os};
        else
            error_ = {StreamError::Other, long(code)};
    }

    static CURLcode onSslContext(CURL*, void* ctx, void*) {
        SSL_CTX_set_default_verify_paths(static_cast<SSL_CTX*>(ctx));
        return CURLE_OK;
    }

    static size_t onData(char* p, size_t size, size_t n, void* self) {
        auto* s = static_cast<CurlStream*>(self);
        s->headDone_ = true;
        s->body_.append(p, size * n);
        return size * n;
    }

    // The last header line of a final response (not a 1xx one) is the empty line.
    static size_t onHeader(char* p, size_t size, size_t n, void* self) {
        auto* s = static_cast<CurlStream*>(self);
        std::size_t len = size * n;
        if (len <= 2 && (len == 0 || p[0] == '\r' || p[0] == '\n')) {
            long status = 0;
            curl_easy_getinfo(s->easy_, CURLINFO_RESPONSE_CODE, &status);
            if (status >= 200) s->headDone_ = true;
        }
        return len;
    }

    CURL* easy_ = nullptr;
    CURLM* multi_ = nullptr;
    std::string body_;
    std::size_t at_ = 0;
    bool headDone_ = false, done_ = false;
    StreamError error_;
};

}  // namespace

std::unique_ptr<HttpStream> HttpStream::create(const Utf8& method, const Utf8& url) {
    if (url.empty() || method.empty() || !curlReady()) return nullptr;
    if (g_ascii_strncasecmp(url.c_str(), "http://", 7) != 0 && g_ascii_strncasecmp(url.c_str(), "https://", 8) != 0)
        return nullptr;
    for (unsigned char c : url)
        if (c < 0x20 || c == 0x7F) return nullptr;  // no control characters inside a URL
    for (char c : method)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return nullptr;
    auto s = std::make_unique<CurlStream>();
    if (!s->make(method, url)) return nullptr;
    return s;
}

}  // namespace pf
