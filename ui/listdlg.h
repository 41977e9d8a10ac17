// List dialogs: a modal dialog frame whose pane shows one text in a list view, with OK,
// Cancel and further buttons. The caller describes the dialog, opens it, runs its modal
// loop as often as it wants an answer, and closes it; the text's cursor follows the list
// view's caret, so after a run it stands on the line the user chose. Return chooses OK, as
// does a double click on a line; Escape cancels. UI thread only.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

struct tagTEXT;
typedef tagTEXT* HTEXT;

struct LISTDLG {
    uint32_t ident = 0;  // the frame's identifier property (257044003)
    std::string title;   // property 34038581
    // Button lines after OK and Cancel: a button id, optionally "(b)", TAB, the label,
    // optionally TAB and a help text; "--" for a separator.
    std::string buttons;
    bool ownrow = false;  // buttons is the whole row, its own OK and Cancel lines included
    std::string help;     // the row's help topic (text property 2239356292), or none
    std::vector<std::pair<uint32_t, intptr_t>> props;  // further frame properties, in order
    HTEXT list = nullptr;      // the text the list view shows
    uint32_t viewstyle = 0;    // window style of the list view
    int viewid = 0;            // its control id
    int32_t listkind = 0;      // list view kind (0: as the view's settings say)
    uint32_t listflags = 0;    // list flag bits (0x80: a list of file paths)
    std::vector<std::pair<uint32_t, int32_t>> settings;        // integer view settings
    std::vector<std::pair<uint32_t, std::string>> rawsettings;  // raw view settings
    int width = 30;            // the list's least width in line heights
    HTEXT preview = nullptr;   // a read-only text shown below the list, or null
    // Captions over the list and over the preview ("&" before the access letter), or none.
    std::string label, previewlabel;
    // Called with the caret's line (from 1) shortly after opening and whenever it moves.
    std::function<void(int64_t line)> onmove;
};

// Builds and shows the dialog; 1 when it is open.
int listdlg_open(const LISTDLG* d);
// Runs the modal loop until a result: 551 OK, 183735408 cancel, 5618849 closed, or the
// command id of a button. The list text's cursor is then on the caret's line.
int64_t listdlg_run(const LISTDLG* d);
// Closes the dialog frame.
void listdlg_close(const LISTDLG* d);
// 1 while a list dialog with the identifier is open.
int listdlg_find(uint32_t ident);
