// Web responses and schedules: the bytes as a response merged into a web item, and as the
// schedule words of an item through the due test and the stamping after a fetch.
#include <algorithm>
#include <string>

#include "fuzzcommon.h"
#include "text/recfield.h"
#include "mail/sched.h"
#include "mail/webitem.h"

namespace {

HTEXT item() {
    HTEXT t = text_newstr(
        "Subject: s\r\nMessage-Id: <i@x>\r\nx:keep: 1\r\nx:recv: \x96\x88\x93\xFA\r\nx:rcvst: 1\r\n\r\nbody\r\n");
    return t;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::start();
    for (const char* head : {"", "From: http://x/a.html\r\nContent-Type: text/html\r\n\r\n",
                             "From: http://x/a.png\r\nContent-Type: image\r\n\r\n"}) {
        std::string bytes = head + std::string(reinterpret_cast<const char*>(data), size);
        HTEXT r = fuzz::text_of(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        HTEXT t = item();
        http_response_message(r, t);
        text_free(r);
        text_free(t);
    }
    // The bytes as the schedule (up to a line end) and as the last update.
    std::string words(reinterpret_cast<const char*>(data), size);
    words = words.substr(0, words.find_first_of("\r\n"));
    words.erase(std::remove(words.begin(), words.end(), '\0'), words.end());
    for (const char* url : {"http://x/", "https://x/"}) {
        HTEXT t = item();
        rec_sethdrtext(t, SCHED_WORDS, words.c_str());
        rec_sethdrtext(t, SCHED_LAST, words.c_str());
        rec_sethdrtext(t, SCHED_URL, url);
        sched_is_due(t);
        sched_after_fetch(t);
        sched_is_due(t);
        text_free(t);
    }
    sched_word_kind(words.data(), int64_t(words.size()));
    return 0;
}
