// Backup archives as a document finds them in its backup folder: the bytes are the archive
// "memo.txt.bk" of a small document; the document opens (its last member checked against
// the file), the history lists the archives and shows every member's state (the saved file
// and the undo records after it replayed), steps with PREV and NEXT, and the span ends.
#include <filesystem>

#include "base/id.h"
#include "fuzzcommon.h"
#include "text/bk.h"
#include "text/load.h"
#include "text/undo.h"

namespace fs = std::filesystem;

namespace {

const fs::path& docfile() {
    static fs::path f = [] {
        fs::path d = fs::path(fuzz::root()) / "docs";
        fs::create_directories(d);
        fs::path p = d / "memo.txt";
        FILE* o = fopen(p.c_str(), "wb");
        fputs("first line\r\nsecond line\r\n", o);
        fclose(o);
        return p;
    }();
    return f;
}

HTEXT open_doc() {
    HTEXT doc = text_newbigdoc();
    text_loadfile(doc, docfile().c_str(), TL_TRACKTIME);
    doc->modified = 0;
    undo_new(doc);
    doc->savemsgs = 1;
    return doc;
}

const fs::path& folder() {
    static fs::path f = [] {
        HTEXT doc = open_doc();
        HTEXT b = bk_folder(doc, nullptr);
        fs::path p = fuzz::content(b);
        text_free(b);
        text_free(doc);
        fs::create_directories(p);
        return p;
    }();
    return f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::start();
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder(), ec)) fs::remove_all(e.path(), ec);
    FILE* o = fopen((folder() / "memo.txt.bk").c_str(), "wb");
    if (size) fwrite(data, 1, size, o);
    fclose(o);

    HTEXT doc = open_doc();
    bk_beginspan(doc);
    bk_start(doc);
    BKHIST h;
    if (bk_history_begin(&h, doc, nullptr, 0) == 1) {
        // Expanding an archive line adds its member lines below it.
        for (int64_t line = 1; line <= 40; line++)
            if (!bk_history_show(&h, line)) break;
        for (const char* c : {"PREV", "PREV", "NEXT", "NEXT", "NEXT", "LAST"}) bk_history_command(&h, id_pack(c));
        bk_history_end(&h);
    }
    bk_checklast(doc, BKC_CHECK);
    bk_endspan(doc);
    text_free(doc);
    return 0;
}
