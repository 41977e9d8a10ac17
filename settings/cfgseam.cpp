#include "settings/cfgseam.h"

#include "mail/mbx.h"

#include "base/fileutil.h"
#include "base/path.h"
#include "base/recfield.h"
#include "base/winfile.h"
#include "text/load.h"
#include "text/text.h"
#include "text/textadd.h"

namespace {

constexpr int FIND_DEPTH = 32;  // a folder chain deeper than this is not searched

HTEXT find_below(HTEXT folder, const RECID* id, int depth) {
    if (mbx_folder_hasid(folder, id)) return text_dup(folder);
    if (depth >= FIND_DEPTH) return nullptr;
    HTEXT dir = text_dup(folder);
    path_end_sep(dir, 1);
    HTEXT pattern = text_dup(dir);
    path_join(pattern, "*.mbx");
    FINDDATA fd;
    HANDLE h = file_find_first(pattern, &fd);
    text_free(pattern);
    HTEXT hit = nullptr;
    if (h != INVALID_HANDLE_VALUE) {
        do {
            if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || file_find_dots(&fd)) continue;
            HTEXT sub = file_find_path(&fd, dir);
            if (sub) hit = find_below(sub, id, depth + 1);
            text_free(sub);
        } while (!hit && file_find_next(h, &fd));
        file_find_close(h);
    }
    text_free(dir);
    return hit;
}

}  // namespace

int mbx_folder_hasid(const void* folder, const RECID* id) {
    if (!folder || !id) return 0;
    HTEXT rec = mbx_cfg_load(folder);
    RECID got{};
    int same = rec && rec_getmsgid(rec, nullptr, &got) && (got.a | got.b | got.c | got.d) != 0 && rec_idcmp(&got, id) == 0;
    text_free(rec);
    return same;
}

HTEXT mbx_find_folder(const void* base, const RECID* id) {
    if (!base || !id) return nullptr;
    HTEXT b = text_newfield(base);
    if (!b) return nullptr;
    path_end_sep(b, 0);
    HTEXT hit = find_below(b, id, 0);
    text_free(b);
    return hit;
}
