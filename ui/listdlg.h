// List dialogs: a modal dialog frame whose pane shows one text in a list view, with OK,
// Cancel and further buttons. The caller describes the dialog, opens it, runs its modal
// loop as often as it wants an answer, and closes it; the text's cursor follows the list
// view's caret, so after a run it stands on the line the user chose.
//
// The window layer does not build dialog frames yet: a dialog answers from the script a
// test queued, and with nothing queued it counts as cancelled.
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
    std::vector<std::pair<uint32_t, intptr_t>> props;  // further frame properties, in order
    HTEXT list = nullptr;      // the text the list view shows
    uint32_t viewstyle = 0;    // window style of the list view
    int viewid = 0;            // its control id
    int32_t listkind = 0;      // list view kind (0: as the view's settings say)
    uint32_t listflags = 0;    // list flag bits (0x80: a list of file paths)
    std::vector<std::pair<uint32_t, int32_t>> settings;        // integer view settings
    std::vector<std::pair<uint32_t, std::string>> rawsettings;  // raw view settings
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

// ---- Tests ----
// Queues the answer of the next listdlg_run: the caret on the line (from 1; 0 leaves the
// cursor where it is), then the result. A given action runs first, while the dialog is
// open. Answers are taken oldest first; with none left a run answers cancel.
void listdlg_queue(int64_t result, int64_t line, std::function<void()> action = {});
// Answers queued and not taken yet.
int listdlg_pending();
// The dialogs opened since the last listdlg_clear, oldest first, with the content their
// list showed when opened in `shown` (their list handle is not kept: null).
struct LISTDLGSEEN {
    LISTDLG dlg;
    std::string shown;
};
const std::vector<LISTDLGSEEN>& listdlg_seen();
// Drops the queued answers and what was seen.
void listdlg_clear();
