// The filer's item operations: copying, moving, trashing and deleting items, the preview with
// its reading and editing mode, saving and writing edits back, the per-item commands and new
// messages, the folder loader and new-mail navigation, compaction and properties.
// UI thread, except filer_load_thread.
#pragma once
#include <cstdint>

#include "mail/special.h"

struct FILERWND;

// ---- Copy, move, trash, delete (mail/filerop.cpp) ----
// The trash stamp: the date moves to header 1476571109, the date becomes now, header 41018836
// names the folder the item came from.
void rec_stamp_trash(HTEXT rec, const void* from);
int filer_copy_into(HTEXT dest, const void* path, HTEXT opts);
int filer_copy_into_as(HTEXT dest, const void* path, const void* name, HTEXT opts);
int filer_copy_file_into(HTEXT dest, const void* path, HTEXT opts);
int filer_put_record(HTEXT dest, HTEXT rec, HTEXT opts);
int filer_delete_item(HTEXT list, const char* line, HTEXT opts);
// mode 207372399 copies, 812288175 moves.
int filer_item_transfer(FILERWND* fw, HTEXT src, HTEXT dest, const char* line, uint32_t mode, HTEXT opts);
int filer_item_to_trash(FILERWND* fw, HTEXT trash, HTEXT src, const char* line, HTEXT opts);
int mbx_line_to_trash(HTEXT mbx, const char* line);
// The number of items handled.
int filer_apply_to_selection(FILERWND* fw, uint32_t cmd, HTEXT target);
// The number of items pasted from the item clipboard text.
int filer_paste(HTEXT target);
int filer_move_folder(HTEXT list, int intoprev);
const char* list_find_parent_line(HTEXT list, const char* line);
int mbx_set_move_target(HTEXT list, const char* line, const void* newpath);
// Multi-record text of the usable rules, or null; flag bit 0 builds their matchers.
HTEXT filer_read_rules(HTEXT mbx, HTEXT rules, uint32_t flags);
int filer_apply_rules(HTEXT mbx, HTEXT rules, FILERWND* fw);
// Tests: the status lines of the item operations go here instead when set.
void filer_status_standin(void (*line)(const char* s));

// ---- Preview, editing mode, menus (mail/filerview.cpp) ----
enum : uint32_t {
    FPV_RELOAD = 0x1,
    FPV_NOITEM = 0x2,
    FPV_EDIT = 0x4,
    FPV_RECORD = 0x10,
    FPV_PASS = 0x20,
};
int filer_preview(FILERWND* fw, uint32_t flags, HTEXT rec);
void filer_clear_item_view(FILERWND* fw, HVIEW v);
int filer_set_view_mode(FILERWND* fw, uint32_t flags, HTEXT rec);
int filer_show_list(FILERWND* fw, uint32_t flags);
void filer_close_side_views(FILERWND* fw, int flags);
void filer_layout_panes(FILERWND* fw, int apply);
// The panes changed: the frame lays them out, and the next layout docks them anew.
void filer_relayout(FILERWND* fw);
int filer_is_editing(FILERWND* fw);
void filer_set_menus(FILERWND* fw, int editing);
// 1 when the record's "Content-Type" holds boundary="
int rec_is_multipart(HTEXT rec);
// Tests: how many times the preview ran.
int filer_preview_count();

// ---- Saving and write-back (mail/filersave.cpp) ----
// Flag bit 0: do not ask; bit 1: save without asking. 1 when the item may be closed.
int filer_save_on_close(FILERWND* fw, int flags);
int filer_save_item(FILERWND* fw);
int filer_write_back(FILERWND* fw);
int msg_strip_attachments(HTEXT mbx, const char* line);
void rec_link_reply(HTEXT reply, HTEXT answered, int flags);
// Reloads an item text from its own file and files it back (kind 2: discards the own file).
int text_item_refile(HTEXT text);

// ---- Item commands, new messages, editor commands (mail/fileritem.cpp) ----
int filer_item_command(FILERWND* fw, const char* line, uint32_t cmd, HTEXT arg);
void filer_message_props(FILERWND* fw);
int filer_new_file(FILERWND* fw);
// cmd: NEW, REPLY, RPLFRM, FWARD or NEWCPY; options may be null.
int filer_new_message(FILERWND* fw, uint32_t cmd, HTEXT options);
void filer_preview_update(FILERWND* fw, int flags);
int filer_editor_command(FILERWND* fw, uint32_t cmd);

// ---- Folder loader and new-mail navigation (mail/filerload.cpp) ----
// Timer 99 of the mail client: hands a copy of the folder list to the loader and starts it.
void filer_loader_timer(FILERWND* fw);
void filer_load_thread(FILERWND* fw);
// flags: 0x1 backward, 0x8 clear the start line only, 0x10 plain step, 0x20 the start line may
// be the target, 0x80 on to the next folder at once. start: null for the list's cursor line.
int filer_goto_new(FILERWND* fw, uint32_t flags, const char* start);
int mbx_clear_new_mark(HTEXT mbx, const char* line);
int filer_goto_new_folder(FILERWND* fw, int backward);
// flag bit 0 backward, bit 1 from the top.
const char* filer_find_new_folder(FILERWND* fw, uint32_t flags);
int filer_mark_current_read(FILERWND* fw);
// Posted by the loader to the frame: lParam is the interval of timer 99's next pass.
enum : uint32_t { WM_FILERLOADER = 1024 + 99 };
// Tests: what the loader opens and the re-arm it asks for go to these when set (sleepless:
// the navigation's short pauses are skipped).
void filer_loader_standin(void (*opened)(const char* path), void (*rearm)(int32_t ms), uint32_t (*sleepless)());

// ---- Compaction and properties (mail/filercompact.cpp) ----
void filer_compact(FILERWND* fw);
// mode 0 (measure and ask), 5605254 (delete every file) or DEL1..DEL7 as packed names.
void filer_delete_by_age(FILERWND* fw, int64_t now, uint32_t mode);
int32_t filer_kb(int64_t bytes);
// The age step (0 to 6) a file written at the time falls into, 7 when older than 62 days.
int filer_age_index(int64_t now, int64_t written);
// The walk of filer_delete_by_age over the folder's files: with a DEL mode or CLEAR it deletes;
// counters[j] (j < 7) what stays after deleting what is older than step j, counters[7] all.
void filer_age_walk(const void* folder, int64_t now, uint32_t mode, uint32_t counters[8]);
void filer_delete_folder_full(FILERWND* fw, int fromlist);
// Takes over path (a text) and releases it. 1 when the dialog was confirmed.
int filer_file_props(FILERWND* fw, HTEXT path, int folder);
void filer_folder_info(FILERWND* fw);
void filer_folder_info_text(FILERWND* fw);
