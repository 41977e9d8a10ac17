// Entries of the filer's item operations that the commands, boxes and dialogs call. Each does the
// least that is true: nothing is copied, opened, edited or asked.
#include "mail/fileritem.h"

#include "mail/filer.h"
#include "mail/filerseam.h"
#include "text/text.h"

// temporary: built by mail/filerop
int filer_delete_item(HTEXT, const char*, HTEXT) { return 0; }
// temporary: built by mail/filerop
int filer_apply_to_selection(FILERWND*, uint32_t, HTEXT) { return 0; }
// temporary: built by mail/filerop
int filer_paste(HTEXT) { return 0; }
// temporary: built by mail/filerop
int filer_move_folder(HTEXT, int) { return 0; }
// temporary: built by mail/filerop
int filer_apply_rules(HTEXT, HTEXT, FILERWND*) { return 0; }
// temporary: built by mail/filerview
int filer_show_list(FILERWND*, uint32_t) { return 0; }
// temporary: built by mail/filerview
int filer_is_editing(FILERWND* fw) { return fw && (fw->mode & FWM_EDITING) ? 1 : 0; }
// temporary: built by mail/filerview
void filer_layout_panes(FILERWND* fw, int) { filer_layout_panes(fw); }
// temporary: built by mail/fileritem
void filer_message_props(FILERWND*) {}
// temporary: built by mail/fileritem
int filer_new_file(FILERWND*) { return 0; }
// temporary: built by mail/fileritem
int filer_new_message(FILERWND*, uint32_t, HTEXT) { return 0; }
// temporary: built by mail/filerload
int filer_goto_new(FILERWND* fw, uint32_t flags, const char*) {
    filer_goto_new(fw, int(flags));
    return 0;
}
// temporary: built by mail/filerload
int filer_mark_current_read(FILERWND*) { return 0; }
// temporary: built by mail/filercompact
void filer_compact(FILERWND*) {}
// temporary: built by mail/filercompact
void filer_delete_by_age(FILERWND*, int64_t, uint32_t) {}
// temporary: built by mail/filercompact
void filer_delete_folder_full(FILERWND*, int) {}
// temporary: built by mail/filercompact
int filer_file_props(FILERWND*, HTEXT path, int) {
    text_free(path);
    return 0;
}
// temporary: built by mail/filercompact
void filer_folder_info(FILERWND*) {}
// temporary: built by mail/special
void trash_show() {}
// temporary: built by mail/special
void memobox_show() {}
// temporary: built by mail/special
int memo_add(const void*, uint32_t) { return 0; }
// temporary: built by mail/special
int memo_add_view(HVIEW) { return 0; }
// temporary: built by mail/special
HTEXT view_pick_text(HVIEW) { return nullptr; }
// temporary: built by mail/special
int mbx_folder_new(const void*, uint32_t) { return 0; }
