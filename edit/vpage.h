// The page and caret popup menu, the recently edited headings, a yes/no display-setting toggle,
// the zoom steps, a document's own copy of its text type, and menu references in help texts.
#pragma once
#include <cstdint>

struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct tagTEXT;
typedef tagTEXT* HTEXT;

// The menu text vcmd_jump_menu shows (a new text): type 0 the status bar's page menu, 1 the
// executor's, 2 and 3 the caret menus (3 with the page-mode line).
HTEXT vcmd_jump_menu_text(HVIEW v, int type);
// Pops the menu up at the view and posts the chosen command to the view's window as
// WM_DOCOMMAND; the chosen identifier, 0 when cancelled.
int vcmd_jump_menu(HVIEW v, int type);

// Moves the text's cursor to the first heading whose title equals the list's current line; 1
// when found (the cursor at that line's start), else 0 with the cursor where it was.
int vcmd_find_heading(HTEXT text, HTEXT list);

// The document's list of recently edited headings, one title per line, newest first; the
// document holds it (no new reference). Null while none was noted.
HTEXT vcmd_heading_list(HTEXT text);
// Puts the title on top of the document's list (an equal line moves up), keeping at most
// VCMD_HEADINGS_MAX lines. A title is cut at its first line break; an empty one is ignored.
constexpr int VCMD_HEADINGS_MAX = 30;
void vcmd_note_heading(HTEXT text, const char* title, int64_t len);
// Notes the heading of the line at the logical position, or the nearest heading above it;
// 1 when one was noted. What an edit calls for the line it changed.
int vcmd_note_heading_at(HTEXT text, int64_t pos);
// The dialog of the recent headings: OK goes to the chosen heading (a stale one is reported
// and the dialog stays), DELETE drops the chosen line, GC drops every line whose heading is gone.
enum : uint32_t { VCMD_HEADINGS_DELETE = 250829861, VCMD_HEADINGS_GC = 255 };
void vcmd_recent_headings(HVIEW v);

// In a help text, every ".menu.COMMAND.name" reference inside a decoration tag gets the
// command's menu path as its name; references to commands without a path stay as they are.
void vcmd_refresh_menu_names(HVIEW v);

// The zoom percentage the executor stored in the view's zoom byte is recorded: in the view's
// own settings, or as the run-time default of views that keep one zoom.
void vcmd_store_zoom(HVIEW v);
// The run-time default zoom (percent, 0 none set).
int vcmd_default_zoom();
void vcmd_set_default_zoom(int percent);

// Flips the yes/no field key of the view's display settings (0 becomes 1, anything else 0),
// applies or saves the record, and reloads the view.
void vcmd_toggle_display_key(HVIEW v, uint32_t key);
// The text type record of the view's text, first made the document's own embedded copy when
// it is a shared one; null when the text has none.
HTEXT vcmd_own_text_type(HVIEW v);
