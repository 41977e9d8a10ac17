// The auto-save store as the next start finds it after a crash: the bytes are an own file, a
// month file, its index and the change marker of the auto-save mailbox; the mailbox opens and lists it (headers, sizes, titles),
// every list line's fields and path are read, and the copies under the listed title are
// dropped the way a new record of that document drops them.
#include <filesystem>

#include "fuzzcommon.h"
#include "base/recfield.h"
#include "mail/mbx.h"
#include "text/tobj.h"
#include "ui/autosave.h"

namespace fs = std::filesystem;

namespace {
struct Box {
    fs::path folder;
    std::string name;  // an own file of this month
};
const Box& box() {
    static Box b = [] {
        Box r;
        HTEXT m = autosave_open_mbx();
        if (!m) abort();
        r.folder = mbx_folder(m);
        HTEXT n = mbx_filename(m, 2026, 12, 1, 1);
        if (!n) abort();
        r.name = fs::path(fuzz::content(n)).filename().string();
        text_free(n);
        text_free(m);
        return r;
    }();
    return b;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::start();
    const Box& b = box();
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(b.folder, ec)) {
        std::string x = e.path().extension().string();
        if (x == ".mbf" || x == ".mbx" || x == ".idx" || e.path().filename() == "mbx.dir") fs::remove(e.path(), ec);
    }
    // The bytes stand for an own file, a month file, the month file's index and the marker.
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string month = b.name.substr(0, 6) + ".mbx";
    for (const std::string& n : {b.name, month, month.substr(0, 6) + ".idx", std::string("mbx.dir")}) {
        FILE* o = fopen((b.folder / n).c_str(), "wb");
        if (size) fwrite(data, 1, size, o);
        fclose(o);
    }
    std::string copy = bytes, out;
    mbx_parse_bytes(&copy, &out, 0, nullptr, 0, nullptr);

    HTEXT m = mbx_new_windowless();
    tobj_setint(m, MBXP_OPENNOW, 1);
    if (mbx_open(m, MBX_ASAVE_PATH) && mbx_wait_loaded(m)) {
        std::string title;
        for (int64_t i = 0; i < mbx_line_count(m); i++) {
            std::string line = mbx_line_at(m, i);
            MBXENTRY e{};
            mbx_entry_get(m, line.c_str(), &e);
            for (int f = 1; f <= 12; f++) mbx_field(line, f);
            title = mbx_field(line, 5);
            text_free(mbx_entry_file(m, line.c_str()));
        }
        if (!title.empty()) {
            HTEXT rec = autosave_new(nullptr);
            if (rec) {
                rec_settext(rec, ASF_TITLE, title.c_str());
                rec_settext(rec, ASF_PATH, "");
                autosave_drop_same_title(m, rec);
                text_free(rec);
            }
        }
    }
    text_free(m);
    return 0;
}
