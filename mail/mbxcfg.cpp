// Folder files of a mail folder: its settings record "mbx.cfg".
#include "base/path.h"
#include "mail/mbx.h"
#include "text/load.h"
#include "text/text.h"
#include "text/textadd.h"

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

