// Heading commands and the outline pane's command router: copying, cutting and pasting heading
// blocks and bodies, titles, the insert-heading dialog and the block level changes; editing
// titles in the pane (Enter, Backspace and Delete split and join headings, Tab changes levels),
// the context menu, the name filter and the ruby of a pane line. Every edit goes to the
// document's text. UI thread only.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;

// Ids of the heading commands.
enum : uint32_t {
    OLH_COPY = 127810825,
    OLH_CUT = 3550520,
    OLH_PASTE = 3566647,
    OLH_COPY_BODY = 715503,
    OLH_PASTE_BODY = 715516,
    OLH_MOVE_LAST = 715861,
    OLH_RAISE_BLOCK = 715872,
    OLH_LOWER_BLOCK = 715878,
    OLH_BOARD_CLIP = 715876,
    OLH_TITLE_FROM_BODY = 715880,
    OLH_INSERT_CHILD = 715899,
    OLH_INSERT_SAME = 715915,
    OLH_BOARD_NEW = 715909,
    OLH_CUT_BLOCK = 25758776,
    OLH_TRASH = 25759488,
    OLH_RAISE = 25771395,
    OLH_LOWER = 25771611,
    OLH_PASTE_BEFORE = 25774903,
    OLH_COPY_TITLES = 492318601,
    OLH_TOC = 927293526,
    OLH_COPY_BLOCK = 927308041,
    OLH_MOVE_DIALOG = 927774797,
};
// Keys of the insert dialog's values in the system program record.
enum : uint32_t { OLI_HEAD = 379768, OLI_LEVEL = 13671660, OLI_BEFORE = 13671657, OLI_CHAIN = 492179367 };

// One heading command on the document of list (or list itself); 1 when carried out or consumed.
int outline_heading_command(HVIEW list, uint32_t command);
// The insert-heading dialog; child presets the level choice to a child heading.
int outline_insert_dialog(HVIEW doc, HVIEW list, int child);

// The router with the key flag set; 1 when consumed.
int outline_command(HVIEW v, uint32_t id);
int outline_pane_command(HVIEW v, uint32_t id, int fromkey);
// The lines of the list's context menu, with their checks, greying and key names; the caller
// frees them.
HTEXT outline_context_menu(HVIEW list, HVIEW doc);
// The list's locked flag is clear and its text is a document text.
int outline_list_editable(HVIEW v);
// The ruby reading that follows the display line's text: base open, base close, reading start,
// reading end (logical, -1 for a missing base tag) in out; inner takes the reading without its
// marks. 1 when found.
int outline_find_ruby(HTEXT t, const struct DISPLINE* line, int64_t out[4], int inner);
// The document view's side of the pane's ruby input: the record's base (650) and reading (668)
// go in at the cursor as the base and the reading in "《" and "》", one undo step. 1 when inserted.
int outline_ruby_notify(HVIEW doc, HTEXT rec);
// Inserts the heading mark of level for the text's kind at the cursor.
int outline_insert_mark(HTEXT t, int level, int compact);
// The cursor to the end of the text (in HTML before "</body", written when missing).
int outline_doc_end(HTEXT t);
