// Factory records of the text-type kind, the J-text type of texts without a file, and the
// upgrade step that brings newer factory records into an existing configuration.
#pragma once
#include "text/rec.h"

struct tagTEXT;
typedef tagTEXT* HTEXT;

// The record ID of the factory J-text type.
extern const RECID preset_jtext_id;
// The record ID of the factory JIS-text type (notation 854).
extern const RECID preset_jis_id;

// Appends the 25 factory text types to the list in their fixed order; 1 (0 without a list
// or memory).
int preset_text_types(HTEXT set, HTEXT list);
// A new record of the J-text type (the caller frees it).
HTEXT preset_jtext_record();
// Appends the J-text type / any record to the list; 1 when appended.
int preset_text_jtext_add(HTEXT list);
int preset_record_add(HTEXT list, HTEXT record);
// Gives a text without a file the J-text type: its type is fixed and its text kind 21.
void preset_text_jtext(HTEXT t);
// Adds the text types and view styles of newer releases to the configuration and updates
// the colours of every view style; 1 when both files were saved.
int preset_upgrade();
