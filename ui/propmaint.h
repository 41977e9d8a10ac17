// Maintenance of the style records a settings list edits: the command lines shown for each
// set (new, save as, own style, rename, delete, own dialog, reset, list, open the file), the
// record applier and the event dispatcher of the list, the saving of the edited records at OK,
// the clear-style commands, and three operations other modules call: making styles the
// document's own, removing a view's own display values, and comparing a record with a
// reference. UI thread only.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct tagWND;
typedef tagWND* HWND;

// The clear-style commands (packed names). A command ending in "0" clears six levels; its
// companions (its id + 1 to + 6) clear one level each.
enum : uint32_t {
    PROP_CLHA0 = 5609151,
    PROP_CLHAA = 5609125,
    PROP_CLPA0 = 5619519,
    PROP_CLPAA = 5619493,
    PROP_CLCH0 = 5602923,
    PROP_CLCHA = 5602897,
    PROP_CLTEXT = 202494404,
    PROP_CLTAB = 5624678,
    PROP_CLDEF = 5604090,
    PROP_CLARC = 5600667,
    PROP_CLLINK = 202125971,
};

// Runs a command line of the settings list for the set of the line under the text cursor.
void prop_settings_cmd(HVIEW list, uint32_t cmd);
// Asks a record's name ("Subject"); 1 on OK, else 0.
int prop_name_dialog(HTEXT record);
// Loads the record (when given) into the set's current record and reloads the set's lines.
void prop_settings_apply_record(HVIEW list, HTEXT record, HTEXT set);
// prop_settings_apply_record with the set of the list text's current line.
void prop_settings_reload_set(HVIEW list, HTEXT record);
// The first set of the kind named by a line of the list (not owned), or null.
HTEXT prop_settings_find_set(HVIEW list, uint32_t kind);
// Passes a list event to the class callback of the set under the caret.
int64_t prop_settings_dispatch(HWND w, uint32_t msg, uint64_t wparam, int64_t lparam);
// A copy of base (default: the set's current record) with the list's values of that set, a new
// text; null without a view or when the list holds no line of the set.
HTEXT prop_settings_record_copy(HVIEW list, HTEXT set, HVIEW view, HTEXT base);
// Saves the set's edited records at OK; 0 when the user cancelled the question.
int prop_settings_save_set(HTEXT set, HTEXT work);
// Stores the three styles into a header-format document loaded whole.
void prop_settings_embed_all(HVIEW view, HTEXT type_set, HTEXT type_rec, HTEXT view_set, HTEXT view_rec,
                             HTEXT print_set, HTEXT print_rec, HTEXT system);
// Makes the given styles the document's own where the document can hold them.
void prop_settings_make_own(HWND dialog, HVIEW view, HTEXT type_set, HTEXT view_set, HTEXT print_set,
                            HTEXT type_rec, HTEXT view_rec, HTEXT print_rec);
// Deletes the fields of a clear-style command from the record (the list's values stored
// before and loaded after when a list is given).
void prop_clear_styles(HTEXT record, uint32_t cmd, HVIEW list);
// The field keys of a clear-style command, one "%id" per line, a new text (empty when unknown).
HTEXT prop_clear_fields(uint32_t cmd);
// Removes the view's own values of the display keys from its style-choice record.
void style_choice_clear(HVIEW view);
// A copy of the record without the body lines equal in ref (else ref2), a new text.
HTEXT cfg_rec_diff(HTEXT record, HTEXT ref, HTEXT ref2, int mode);
