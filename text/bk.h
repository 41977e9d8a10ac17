// Backup generations of a document: a ZIP archive (without a directory) in the document's
// work folder that holds the file as it was saved and, after it, runs of the document's
// undo records. Saves, auto-saves, discarded redo branches and span ends each append a
// member; an archive that grows too large or a file changed outside starts a new numbered
// generation.
//
// Archives: N + ".bk" (N the document's file name), older generations N + ".<g>.bk", and
// "noname<E>.<g>.bk" for a text without file (E the extension of its name). Members:
// "file:" + N (the saved file in the internal code), "flow" (a save), "leaf" (undone
// records a new edit discarded), "leaf:trunc" (unsaved records at the end of the last
// span), "asave" (auto-save, replaced by the next member) and "leaf:asave" (a left-over
// auto-save). Each carries the 12-byte extra: size, file time low, high. The size is the
// document's length for "flow" and the saved content's length (that of the last "file:"
// or "flow" member) for the others, so a left-over unsaved member passes the check at the
// next opening unless the file changed.
//
// A protected document keeps no record runs (they hold its plain text): its archive holds
// only the protected form of the saved document, and each save starts a new generation.
#pragma once
#include <cstdint>
#include <string>

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;

constexpr int64_t BK_GENSIZE = 11000000;  // an archive past this starts a new generation at a save
constexpr int BK_MAXGENS = 100;           // numbered generations kept by pruning
constexpr int BK_MAXMEMBERS = 500;        // members that start a new generation at a span's start
constexpr uint32_t BK_ASAVEGAP = 100;     // milliseconds between auto-saves

// Flags of bk_checklast.
enum : int {
    BKC_DROP = 1,    // drop a trailing auto-save member
    BKC_RENAME = 2,  // rename it "leaf:asave"
    BKC_CHECK = 4,   // check the recorded file time and size against the document
};

// Results of the history dialog's modal loop besides its buttons, whose ids are the packed
// ids of their names (id_pack("COPY"), "PREV", "NEXT", "LAST", "ASAVE", "SAVE").
enum : int64_t {
    BKH_OK = 551,
    BKH_CANCEL = 183735408,
    BKH_CLOSED = 5618849,
    BKH_GOTOLINE = 494260,  // the preview pane's command: go to its line in the document
};

// New text: the document's backup folder (with "/") joined with the name (may be null);
// null when the work folder cannot be had.
HTEXT bk_folder(HTEXT t, const char* name);
// The generation number of an archive name: the digits between its last two dots; 0.
int bk_gennum(const char* name);

// Opens (or creates) the text's archive; flag bit 0 also gives a new archive its
// first member. 1 when an archive is open.
int bk_open(HTEXT t, int flag);
// Appends the undo log from the save floor to its end as a member; size flag 1
// records the document's length. 1 when written or nothing was to be written.
int bk_write(HTEXT t, const char* name, int sizeflag);
// bk_open with flag 1 when the text has an undo state.
int bk_start(HTEXT t);
// Records a save of the document; run after every save.
void bk_on_save(HTEXT t);
// Appends an "asave" member replacing the last one; at most once per BK_ASAVEGAP and only
// when the log grew. 1 when a member was written.
int bk_autosave(HTEXT t);
// Begins an editing span (nested); the first begin checks the archive.
void bk_beginspan(HTEXT t);
// Ends a span; the last end truncates unsaved records and deletes an empty archive file.
void bk_endspan(HTEXT t);
// Gives the text an empty undo log, forces backups for it and begins a span.
int undo_start(HTEXT t);
// Writes the unsaved records as "leaf:trunc" and removes them from the log.
void bk_truncate(HTEXT t);
// Examines the last member (BKC_ flags); 1 when it was an auto-save member that was
// dropped or renamed.
int bk_checklast(HTEXT t, int flags);
// Turns the archive into the next numbered generation and starts an empty one; the undo
// log is reset. 1 when done.
int bk_newgen(HTEXT t);
// The highest generation number of the text's archives; with prune at most BK_MAXGENS
// stay, renumbered from 1.
int bk_cleanup(HTEXT t, int prune);
// Releases the archive text; a text without file loses its archive file first.
void bk_close(HTEXT t);

// ---- History ----
// The dialog's state between its commands. The window layer runs the modal shell; these
// functions are its list, preview and commands.
struct BKHIST {
    HTEXT doc = nullptr;      // the document
    HVIEW view = nullptr;     // its editing view, or null
    int flag = 0;             // 1: a backup archive opened as a document
    HTEXT list = nullptr;     // "." + archive lines, member lines below an expanded one, ".now"
    HTEXT preview = nullptr;  // the state shown
    HTEXT log = nullptr;      // the dialog's log (PREV and NEXT replay it)
    std::string folder;       // the backup folder
};
// Opens the dialog state (the document's log put aside); 0 with the message box when
// the text has no history.
int bk_history_begin(BKHIST* h, HTEXT t, HVIEW v, int flag);
// Shows the list line (1-based) in the preview; 1 when shown.
int bk_history_show(BKHIST* h, int64_t line);
// Runs a command on the state; 1 when it closes the dialog.
int bk_history_command(BKHIST* h, int64_t cmd);
// Releases the state; the document's log comes back.
void bk_history_end(BKHIST* h);
// The dialog itself: ui/bkhist.h.
