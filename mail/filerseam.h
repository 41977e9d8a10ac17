// Filer entries of the later mail packages: menus, the preview's reading and editing mode and
// the folder loader. Each does the least that is true today.
#pragma once
#include <cstdint>

struct FILERWND;

// Sets no menu.
void filer_set_menus(FILERWND* fw, int editing);
// Reads the current line's message whole into the preview; nothing else.
void filer_preview_update(FILERWND* fw, int flag);
// How many times the preview was refreshed (tests).
int filer_preview_count();
// Nothing is edited yet: closing is always allowed (1).
int filer_save_on_close(FILERWND* fw, int flag);
int filer_editor_command(FILERWND* fw, uint32_t cmd);
// The new-mail jump and the folder information text do nothing.
void filer_goto_new(FILERWND* fw, int flags);
void filer_folder_info_text(FILERWND* fw);
// Only lays the frame out again.
void filer_layout_panes(FILERWND* fw);
