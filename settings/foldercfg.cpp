#include "settings/foldercfg.h"

#include <sys/stat.h>

#include <string>
#include <vector>

#include "text/fileutil.h"
#include "text/path.h"
#include "text/rec.h"
#include "text/recfield.h"
#include "text/winfile.h"
#include "text/load.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textstr.h"

HTEXT mbx_cfg_load(const void* folder) {
    HTEXT rec = text_new();
    HTEXT file = folder ? text_newfield(folder) : nullptr;
    if (rec && file) {
        path_end_sep(file, 1);
        path_join(file, "mbx.cfg");
        text_loadfile(rec, file, 0x3000);
    }
    text_free(file);
    return rec;
}

RECID* mbx_folder_id(const void* folder, RECID* out) {
    if (!out) return nullptr;
    *out = RECID{};
    HTEXT rec = folder ? mbx_cfg_load(folder) : nullptr;
    if (rec) rec_getmsgid(rec, nullptr, out);
    text_free(rec);
    return out;
}

int mbx_folder_has_id(const void* folder, const RECID* id) {
    if (!folder || !id) return 0;
    RECID got{};
    mbx_folder_id(folder, &got);
    return (got.a | got.b | got.c | got.d) != 0 && rec_idcmp(&got, id) == 0 ? 1 : 0;
}

namespace {

HTEXT find_below(const std::string& folder, const RECID* id) {
    if (mbx_folder_has_id(folder.c_str(), id)) return text_newstr(folder.c_str());
    FINDDATA fd{};
    std::string dir = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    HANDLE h = file_find_first((dir + "*.mbx").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return nullptr;
    std::vector<std::string> subs;
    for (bool more = fd.cFileName[0] != 0; more; more = file_find_next(h, &fd) != 0) {
        if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || file_find_dots(&fd)) continue;
        HTEXT sub = file_find_path(&fd, dir.c_str());
        if (sub) subs.push_back(text_string(sub));
        text_free(sub);
    }
    file_find_close(h);
    for (const std::string& s : subs) {
        // A link to a folder is not followed: a link loop would not end.
        struct stat st;
        std::string n = s.empty() ? std::string() : file_native_utf8(s.c_str());
        if (n.empty() || ::lstat(n.c_str(), &st) != 0 || S_ISLNK(st.st_mode)) continue;
        if (HTEXT hit = find_below(s, id)) return hit;
    }
    return nullptr;
}

}  // namespace

HTEXT mbx_find_folder_by_id(const void* folder, const RECID* id) {
    if (!folder || !id) return nullptr;
    HTEXT f = text_newfield(folder);
    if (!f) return nullptr;
    path_end_sep(f, 0);
    std::string s = text_string(f);
    text_free(f);
    return find_below(s, id);
}
