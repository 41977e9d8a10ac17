// The open dialog: the platform's open and save panels for an open or file-name request, and the
// open command of the views and frames. A request is a record: its kind (field 328), the owner
// text (940484), the owner window (1392705481), the title (34038581), save mode (1151569927),
// the proposed path (10732649) with its extension (EXT) and, as the answer, the chosen path
// (9272). UI thread only.
#pragma once
#include <cstdint>

#include "frame/mailroads.h"  // the chooser request's fields

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;

enum : uint32_t {
    OPENDLG_KIND = 328,
    OPENDLG_OWNER_TEXT = 940484,
    OPENDLG_OWNER_WINDOW = 1392705481,
    OPENDLG_TITLE = 34038581,
    OPENDLG_SAVE = 1151569927,
    OPENDLG_PROPOSED = 10732649,
    OPENDLG_CHOSEN = 9272,   // also the kind "choose a file name"
    OPENDLG_OPEN = 720770,   // the kind "open a file"
};

// The request's owner text (an owned text or a plain pointer), null when none is live.
HTEXT opendlg_owner(HTEXT request);
// For the kinds 9272 and 720770 (else 0): the save panel (save mode, starting at the proposed
// path) or the open panel in the folder of the owner text; the chosen path goes to field 9272
// and for 720770 the file opens (a new tab of a frame that takes tabs). 1 when a path was chosen.
int opendlg_platform(HTEXT request);
// Tests: a procedure that answers filer_open_dialog instead (folder 1 for a folder request);
// null restores the dialogs. The old one is returned.
typedef int (*FILERPROC)(HTEXT request, int folder);
FILERPROC filer_set_dialog(FILERPROC proc);
// One of the four dialogs for a request; 1 when a path was chosen or the request was handled.
int filer_open_dialog(HTEXT request);
// 1 when an empty line was confirmed (go on to the file selection).
int opendlg_quick_box(HTEXT request);
// 0 when the user refuses to overwrite the chosen file.
int opendlg_confirm_overwrite(HTEXT request);
// The filer box as a modal dialog: 1 when a path was chosen or an item loaded.
int filer_open_modal(HTEXT request);
struct tagWND;
typedef tagWND* HWND;
static_assert(FILER_OPEN_KIND_TEXTBOX == OPENDLG_OPEN);
// A modeless filer box over the text's folder; the dialog window or null.
HWND filer_open_text_box(HTEXT text, uint32_t kind);
// A filer window on the text's folder that starts with a search for the word at its cursor.
void filer_open_at(HTEXT text);
// Prompts: the chosen path as a new text, or null.
HTEXT prompt_save_as(HTEXT text);
HTEXT prompt_save_as_ex(HTEXT options);
HTEXT prompt_file_name(HTEXT text);
HTEXT prompt_attach_file(HTEXT text);
HTEXT prompt_folder_name(HTEXT options);
// The open command of the kind for the view's text (the view may be null), through
// filer_open_dialog with the title of the kind.
int filer_open_command(HVIEW v, uint32_t kind);
