// What the property-line controls ask of the property dialogs: an item's choices, its
// settings set, the loading of a value from a settings level, and the editor a dialog edits.
// Until the dialogs keep choice lists and settings sets of their own, the choices and the set
// are missing and a level loads nothing; prop_target_view follows the dialog's data record.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;

// The list text of the choices of the item at line position pos (its line's start), or null.
HTEXT prop_choice_list(HVIEW v, const char* pos);
// Positions the list on the choice matching the item's value; 1 when one matches.
int prop_choice_current(HVIEW v, HTEXT list, const char* pos);
// The settings set of the item (a text the caller frees), or null.
HTEXT prop_item_settings(HVIEW v, const char* pos);
// Loads the item's current value from the target record, noting the level it is set at; 1 when
// a value was loaded.
int prop_apply_level(HTEXT item, HTEXT target, HTEXT settext, int flags);
// The editor view a dialog view edits: the view its data record was opened for (pointer
// property 1038299), or null.
HVIEW prop_target_view(HVIEW dialog);
