// Filer entries of the later mail packages: commands, menus, the preview's reading and editing
// mode, the folder loader and the display style. Each does the least that is true today.
#pragma once
#include <cstdint>

struct FILERWND;

// The commands: none is taken (0), so the frame handles them.
int filer_command(FILERWND* fw, uint32_t cmd);
// The last command handed to filer_command (tests).
uint32_t filer_last_command();
// Sets no menu.
void filer_set_menus(FILERWND* fw, int editing);
// Reads the current line's message whole into the preview; nothing else.
void filer_preview_update(FILERWND* fw, int flag);
// How many times the preview was refreshed (tests).
int filer_preview_count();
// Nothing is edited yet: closing is always allowed (1).
int filer_save_on_close(FILERWND* fw, int flag);
int filer_editor_command(FILERWND* fw, uint32_t cmd);
int filer_focus_preview(FILERWND* fw, uint32_t cmd, int flag);
// The new-mail jump, the folder information text and the display style do nothing.
void filer_goto_new(FILERWND* fw, int flags);
void filer_folder_info_text(FILERWND* fw);
void filer_apply_style(FILERWND* fw);
// Only lays the frame out again.
void filer_layout_panes(FILERWND* fw);
