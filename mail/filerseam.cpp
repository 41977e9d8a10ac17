#include "mail/filerseam.h"

#include <cstring>
#include <string>

#include "mail/filer.h"
#include "mail/mbxline.h"
#include "mail/mbxmsg.h"
#include "text/text.h"
#include "ui/framecmd.h"

namespace {
int g_previews = 0;
}

void filer_set_menus(FILERWND*, int) {}

void filer_preview_update(FILERWND* fw, int) {
    if (!fw || !fw->preview || !fw->list) return;
    g_previews++;
    text_empty0(fw->preview);
    if (const char* l = mbx_line(fw->list, nullptr)) {
        const std::string line(l, strcspn(l, "\r\n"));
        mbx_read_message(fw->list, line.c_str(), fw->preview, 0);
    }
    text_rewind(fw->preview);
}

int filer_preview_count() { return g_previews; }
int filer_save_on_close(FILERWND*, int) { return 1; }
int filer_editor_command(FILERWND*, uint32_t) { return 0; }
void filer_goto_new(FILERWND*, int) {}
void filer_folder_info_text(FILERWND*) {}

void filer_layout_panes(FILERWND* fw) {
    if (fw && fw->frame) frame_cmd(fw->frame, FILER_SIZE, 0);
}
