// What the property lists ask of modules that are not built yet: the current record's ID of an
// item, the loading of a value from a settings level, a book section's style record and the
// editor a dialog edits. Until those modules exist the ID is missing, a level loads nothing and no
// section has a record.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct RECID;

// The "Message-Id" of the current record of the line's "prp:" object, or null.
const char* prop_item_msgid(HVIEW v, const char* pos);
// Loads the item's current value from the target record, noting the level it is set at; 1 when
// a value was loaded.
int prop_apply_level(HTEXT item, HTEXT target, HTEXT settext, int flags);
// The style record a book section of a PDF document stores under key (a new text), or null: no
// PDF document carries the main text yet.
HTEXT cfg_section_record(HTEXT set, uint32_t key, int flags);
// The editor view a dialog view edits: the view its data record was opened for (pointer
// property 1038299), or null.
HVIEW prop_target_view(HVIEW dialog);

// The fields of the filer's choosers (mail/opendlg.h) that the property lists fill.
enum : uint32_t {
    FILER_MODE = 328,          // 9272 a file, 95297 a base folder, 388556550 a folder
    FILER_TITLE = 34038581,
    FILER_NAME = 10732649,     // the initial file name
    FILER_START = 494260,      // the start path
    FILER_MASK = 608519,       // ";"-separated patterns
    FILER_FLAG = 136704049,
    FILER_BASE = 388556550,    // the base folder
    FILER_MAILBOX = 16944,
    FILER_PATH = 9272,         // the answer
};
// The record identifier a mail folder's "mbx.cfg" gives; no folder has one yet: 0.
int filer_folder_id(const char* folder, RECID* out);
