// The launch command language as a command line or another instance's line hands it over:
// the words tokenized and the line parsed into an instruction text with both parse flags;
// the instruction lines then read back as the executor reads them (fields by TAB).
#include "text/strfield.h"
#include "frame/appcmd.h"
#include "fuzzcommon.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::start();
    std::string s = fuzz::str_of(data, size);
    const char* p = s.c_str();
    for (int n = 0; n < 4096 && *p; n++) {
        int64_t len = 0;
        const char* word = app_cmd_tokenize(p, &len);
        if (!word || len <= 0) break;
        p = word + len;
    }
    for (int flags : {0, 1, 4, 5}) {
        HTEXT t = app_cmd_parse(s.c_str(), 1, flags);
        if (!t) continue;
        std::string all = fuzz::content(t);
        for (size_t at = 0; at < all.size();) {
            size_t e = all.find('\n', at);
            std::string line = all.substr(at, e == std::string::npos ? std::string::npos : e - at);
            str_field(line.c_str(), 1);
            str_field(line.c_str(), 2);
            at = e == std::string::npos ? all.size() : e + 1;
        }
        text_free(t);
    }
    std::string file;
    app_cmd_file_word(s.c_str(), &file);
    return 0;
}
