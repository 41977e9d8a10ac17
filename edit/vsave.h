// Saving the text a view shows: to its own file, under a new name, as a copy, or only the
// selection; the overwrite question, "保存できません", the record headers of record documents,
// the read-only questions, and the question what to do when another program changed the file.
#pragma once
#include <cstdint>

#include "edit/viewop.h"  // VEV_BEFORE_SAVE and VEV_SAVED, which a save sends

struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct tagTEXT;
typedef tagTEXT* HTEXT;

// Flags of vcmd_save_as.
enum : int {
    VSA_KEEPNAME = 2,   // save a copy: the document stays bound to its old name
    VSA_SELECTION = 4,  // only the selection
};

// Reasons of vcmd_check_file_date.
enum : uint32_t { VFD_SAVE = 888557, VFD_ACTIVATE = 10782199 };

// Saves the view's text to its file (an untitled text goes to vcmd_save_as); 1 when saved.
int vcmd_save(HVIEW v);
// Save as (0), save a copy (VSA_KEEPNAME), save the selection (VSA_KEEPNAME | VSA_SELECTION);
// 1 when a file was written.
int vcmd_save_as(HVIEW v, int flags);
// Record documents: header fields 399 (character set) and 23528 (newline code) follow the
// text; unless keep_caret the caret moves by the change of length.
void vcmd_sync_header_fields(HVIEW v, int keep_caret);
// 1 when the file on disk was written since the text last read or wrote it.
int text_file_changed(HTEXT t);
// Before a save (VFD_SAVE) or when the view became active (VFD_ACTIVATE, from the view's timer
// 112): asks "ファイルの日付" when another program changed the file. 1 to go on, 0 to stop (a
// reload was asked for, or cancelled).
int vcmd_check_file_date(HVIEW v, uint32_t reason);
// Saves the text to its file; a read-only file only after two questions, with its mode put back
// afterwards. 1 when saved.
int vcmd_save_readonly(HTEXT t);

// The text's don't-ask-read-only state: set when the user declined to force a save; later
// failed saves of the text are then not reported.
int vsave_noask(HTEXT t);
void vsave_set_noask(HTEXT t, int on);
// The text's write-protected state: its file carried the read-only attribute when it was last
// loaded (frame_refresh_file_attrs sets it).
int vsave_write_protected(HTEXT t);
void vsave_set_write_protected(HTEXT t, int on);
// 1 when the file exists and carries the read-only attribute (no write permission for its owner).
int vsave_file_readonly(const void* path);
