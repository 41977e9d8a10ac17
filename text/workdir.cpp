#include "text/workdir.h"

#include <string>

#include "text/fileutil.h"
#include "text/path.h"
#include "text/rec.h"
#include "text/services.h"
#include "text/str.h"
#include "text/format.h"
#include "text/load.h"
#include "text/save.h"
#include "text/text.h"
#include "text/textadd.h"
#include "base/trace.h"

namespace {

const char kBusy[] =
    "\x90\xea\x97\x70\x83\x74\x83\x48\x83\x8b\x83\x5f\x82\xaa"
    "Busy"
    "\x82\xc5\x82\xb7\x81\x42\x82\xb5\x82\xce\x82\xe7\x82\xad\x8c\x6f\x82\xc1\x82\xc4\x82\xa9\x82\xe7\x8d\xc4"
    "\x93\x78\x8e\xc0\x8d\x73\x82\xb5\x82\xc4\x82\xad\x82\xbe\x82\xb3\x82\xa2\x81\x42\n";

std::string text_string(HTEXT t) {
    return t ? std::string(text_cstr(t), size_t(text_len(t) - text_rangestart(t))) : std::string();
}

// The document's file name, as the file-name property answers it; empty when it has none.
std::string doc_filename(HTEXT doc) {
    if (!doc || !doc->hasname || !doc->filename) return std::string();
    return doc->filename;
}

// A work-folder name from the list must stay one plain entry of the root: a damaged or
// edited line must not send callers' files elsewhere.
bool plain_name(const std::string& s) {
    if (s.empty() || s == "." || s == "..") return false;
    for (char c : s)
        if (c == '/' || c == '\\' || c == ':' || c == '\r' || c == '\n') return false;
    return true;
}

// The work-folder name of a listed document folder (first field, ASCII case ignored), or
// empty when the folder is not listed.
std::string find_listed(HTEXT list, const std::string& dir) {
    std::string all = text_string(list);
    size_t pos = 0;
    while (pos < all.size()) {
        size_t nl = all.find('\n', pos);
        size_t end = nl == std::string::npos ? all.size() : nl;
        size_t next = nl == std::string::npos ? all.size() : nl + 1;
        if (end > pos && all[end - 1] == '\r') end--;
        size_t tab = all.find('\t', pos);
        if (tab != std::string::npos && tab < end && tab - pos == dir.size() &&
            str_nicmp(all.data() + pos, dir.c_str(), dir.size()) == 0) {
            size_t tab2 = all.find('\t', tab + 1);
            size_t fend = (tab2 != std::string::npos && tab2 < end) ? tab2 : end;
            std::string name = all.substr(tab + 1, fend - tab - 1);
            if (plain_name(name)) return name;
        }
        pos = next;
    }
    return std::string();
}

// Step 6 of the look-up: P is the root with its trailing "/"; on success P becomes the
// work folder (without the trailing "/").
bool folder_of_document(HTEXT P, const std::string& filename) {
    std::string root = text_string(P);
    std::string root_noslash = root.substr(0, root.size() - 1);
    HTEXT L = text_newf("%s.lst", root_noslash.c_str());
    HTEXT list = text_new();
    bool ok = false;
    do {
        if (!L || !list) break;
        uint32_t opts = file_stat(L, nullptr) ? 1u : (TL_MAYBEMISSING | 1);
        if (!text_loadfile(list, L, opts)) {
            win_trace_off("getworkfolder: load list fail.\n");
            break;
        }
        HTEXT D = text_newstr(filename.c_str());
        if (D) {
            path_join(D, nullptr);
            path_end_sep(D, 0);
        }
        std::string dir = text_string(D);
        text_free(D);
        // A folder the list cannot hold on one line is no folder here either.
        if (dir.empty() || dir.find_first_of("\t\r\n") != std::string::npos) {
            win_trace_off("getworkfolder: arg-dir is null.\n");
            break;
        }
        std::string name = find_listed(list, dir);
        if (!name.empty()) {
            path_join(P, name.c_str());
            ok = true;
            break;
        }
        const char* last = dir.c_str();
        for (const char* p = last; *p; p++)
            if (*p == '/' || *p == '\\') last = p + 1;
        RECID rid{};
        rec_idnew(&rid);
        HTEXT n = text_newf("%s-%zd%zd%zd%zd", last, int(rid.a), int(rid.b), int(rid.c), int(rid.d));
        name = text_string(n);
        text_free(n);
        if (!plain_name(name)) {
            win_trace_off("getworkfolder: create text-dir fail.\n");
            break;
        }
        path_join(P, name.c_str());
        if (!file_ensure_dir(P)) {
            win_trace_off("getworkfolder: create text-dir fail.\n");
            break;
        }
        std::string line = dir + "\t" + name + "\r\n";
        text_rewind(list);
        text_insbytes(list, line.data(), int64_t(line.size()));
        text_save(list);
        ok = true;
    } while (false);
    text_free(list);  // closes the kept list file
    text_free(L);
    return ok;
}

}  // namespace

HTEXT getworkfolder(HTEXT doc, uint32_t id, int) {
    HTEXT cfg = svc_config_folder();
    if (!cfg) return nullptr;
    std::string c = text_string(cfg);
    text_free(cfg);
    if (c.empty()) return nullptr;
    if (c.back() != '/') c += '/';
    HTEXT P = text_newf("%s%id.acc", c.c_str(), int(id));
    if (!P) return nullptr;
    // A creation racing another caller's fails on its lock or replaces a file nobody holds.
    if (!file_stat(P, nullptr)) {
        HANDLE h = file_create(P, GENERIC_WRITE, 0, nullptr);
        if (h != INVALID_HANDLE_VALUE) file_close(h);
    }
    HANDLE lock = file_open(P, GENERIC_READ, 0, nullptr);
    if (lock == INVALID_HANDLE_VALUE) {
        win_trace("%s", kBusy);
        text_free(P);
        return nullptr;
    }
    bool ok = false;
    do {
        std::string root = text_string(P);
        root.erase(root.size() - 4);  // ".acc"
        text_setstr(P, root.c_str());
        if (!file_ensure_dir(P)) {
            win_trace_off("getworkfolder: create dir fail.\n");
            break;
        }
        path_end_sep(P, 1);
        std::string filename = doc_filename(doc);
        if (filename.empty()) {
            path_join(P, "noname");
            if (!file_ensure_dir(P)) {
                win_trace_off("getworkfolder: create noname fail.\n");
                break;
            }
            ok = true;
            break;
        }
        ok = folder_of_document(P, filename);
    } while (false);
    if (ok) {
        path_end_sep(P, 1);
    } else {
        text_free(P);
        P = nullptr;
    }
    file_close(lock);
    return P;
}
