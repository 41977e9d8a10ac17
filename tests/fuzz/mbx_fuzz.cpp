// The auto-save store as the next start finds it after a crash: the bytes are an own file, a
// month file, its index and the change marker of the auto-save mailbox; the mailbox opens and lists it (headers, sizes, titles),
// every list line's fields and path are read, every message is read whole, as its header and
// as its body, and the copies under the listed title are dropped the way a new record of that
// document drops them. The same bytes are also the folder order ("mbxsort.cfg"), the folder
// log ("mbx.log") and the virtual folder's list file, each read the way the mailbox reads it, the
// filer's settings file ("base.cfg") as the filer loads it, and list lines for the line lookups
// (dates, keys from a position, folder expansion in a tree). The filer takes them as an item
// clipboard text to paste into the box and as a record of sorting rules.
#include <algorithm>
#include <cstring>
#include <filesystem>

#include "fuzzcommon.h"
#include "text/recfield.h"
#include "mail/filer.h"
#include "mail/fileritem.h"
#include "mail/mbx.h"
#include "mail/mbxline.h"
#include "mail/mbxfold.h"
#include "mail/mbxmsg.h"
#include "settings/cfg.h"
#include "base/id.h"
#include "text/rec.h"
#include "text/winfile.h"
#include "platform/platform.h"
#include "text/tobj.h"
#include "ui/autosave.h"

namespace fs = std::filesystem;

namespace {
struct Box {
    fs::path folder;
    std::string name;  // an own file of this month
    fs::path sub;      // a sub-folder with an identity, ordered by the folder's "mbxsort.cfg"
    fs::path virtlist;
    std::string vroot;
};

void write(const fs::path& p, const std::string& s) {
    FILE* o = fopen(p.c_str(), "wb");
    if (!o) return;
    if (!s.empty()) fwrite(s.data(), 1, s.size(), o);
    fclose(o);
}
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
        r.sub = r.folder / "sub.mbx";
        std::error_code ec;
        fs::create_directories(r.sub, ec);
        RECID id{};
        rec_idnew(&id);
        char buf[REC_IDFORMLEN + 8];
        write(r.sub / "mbx.cfg", std::string("Message-Id: ") + rec_idformat(&id, buf) + "\r\n\r\n");
        if (!fs::exists(r.folder / "mbx.cfg")) write(r.folder / "mbx.cfg", "\r\n");
        HTEXT lp = cfg_file_path(MBX_VIRTUAL_ROOT, 385616);
        if (!lp) abort();
        r.virtlist = fuzz::content(lp);
        text_free(lp);
        char vn[16];
        r.vroot = std::string("0:\\") + id_name(MBX_VIRTUAL_ROOT, vn) + "\\*.*";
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
            HTEXT t = text_new();
            for (int part = 0; part < 3; part++) mbx_read_message(m, line.c_str(), t, part);
            text_free(t);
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
    // The folder order, the log and the virtual folder's list.
    write(b.folder / "mbxsort.cfg", bytes);
    write(b.folder / "mbx.log", bytes);
    write(b.virtlist, bytes);
    mbx_cfg(nullptr, b.sub.c_str(), MBXCFG_LINE);
    text_free(reinterpret_cast<HTEXT>(mbx_cfg(nullptr, b.sub.c_str(), MBXCFG_LOAD)));
    HTEXT log = mbx_log_load(m), rec = text_new();
    mbx_log_load_fields(m, rec);
    mbx_before_this_month(static_cast<uint32_t>(rec_getint(log, 6967352)));
    text_free(log);
    text_free(rec);
    if (MAILBOX* bx = mbx_of(m)) {
        FINDDATA fd{};
        HANDLE h = mbx_find_first(bx, b.vroot.c_str(), &fd);
        if (h && h != INVALID_HANDLE_VALUE) {
            while (mbx_find_next(bx, h, &fd)) {
            }
            mbx_find_close(bx, h);
        }
    }
    // The filer's settings file of a mail client whose lists show this folder.
    {
        FILERWND fw{};
        fw.kind = int32_t(FILER_KIND_MAIL);
        fw.list = fw.list1 = m;
        HTEXT cp = filer_base_cfg(&fw);
        if (cp) {
            write(fuzz::content(cp), bytes);
            filer_load_settings(&fw, 1);
            filer_load_settings(&fw, 0);
            fs::remove(fuzz::content(cp), ec);
        }
        text_free(cp);
    }
    // The bytes as list lines of a folder tree that is not open.
    {
        HTEXT t = mbx_new_windowless();
        tobj_setint(t, 388556550, 1);
        text_insert(t, data, TI_BYTES | uint32_t(std::min<size_t>(size, 1 << 16)));
        FILETIME ft{};
        const char* line = text_cstr(t);
        for (int i = 0; i < 40 && line; i++) {
            mbx_line_date(t, line, &ft);
            char* key = mbx_line_key_dup(t, line);
            if (key) mbx_find_text(t, key, line);
            free(key);
            const char* nl = strchr(line, '\n');
            line = nl ? nl + 1 : nullptr;
        }
        for (int i = 0; i < 20; i++) {
            text_setcur(t, std::min<int64_t>(text_len(t), int64_t(i) * 37));
            mbx_expand_folder(t, nullptr);
        }
        text_free(t);
    }
    // The item clipboard (with its type, so that its lines are followed) and the sorting rules.
    {
        pf::Pasteboard::general().declareTypes({pf::Pasteboard::kString});
        pf::Pasteboard::general().setString(pf::Pasteboard::kString, "Content-Type: text/filenames\r\n\r\n" + bytes);
        filer_paste(m);
        HTEXT rules = text_new();
        text_insert(rules, data, TI_BYTES | uint32_t(std::min<size_t>(size, 1 << 16)));
        text_free(filer_read_rules(m, rules, 1));
        text_free(rules);
    }
    fs::remove(b.virtlist, ec);
    fs::remove(b.folder / "mbxsort.cfg", ec);
    fs::remove(b.folder / "mbx.log", ec);
    text_free(m);
    return 0;
}
