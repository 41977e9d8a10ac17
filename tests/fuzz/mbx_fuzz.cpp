// The auto-save store as the next start finds it after a crash: the bytes are a message
// file of the auto-save mailbox; the mailbox opens and lists it (headers, sizes, titles),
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
    for (const auto& e : fs::directory_iterator(b.folder, ec))
        if (e.path().extension() == ".mbf" || e.path().extension() == ".idx") fs::remove(e.path(), ec);
    FILE* o = fopen((b.folder / b.name).c_str(), "wb");
    if (size) fwrite(data, 1, size, o);
    fclose(o);

    HTEXT m = mbx_new();
    tobj_setint(m, MBXP_OPENNOW, 1);
    if (mbx_open(m, MBX_ASAVE_PATH) && mbx_wait_ready(m, 1000)) {
        std::string title;
        for (int64_t i = 0; i < mbx_count(m); i++) {
            for (int f = 1; f <= 12; f++) mbx_line_field(m, i, f);
            title = mbx_line_field(m, i, 5);
            mbx_line_size(m, i);
            text_free(mbx_line_path(m, i));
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
