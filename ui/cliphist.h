// The clip history: copied pieces of text kept as a stack in "qkcfg://clip.ts", oldest first,
// so that they survive restarts. Each entry is its content (a CR LF separator added when the
// content does not end with a line break), then a trailer line: an optional kind letter, the
// decimal length of content plus separator, CR LF. The trailer is read from the end backwards;
// a trailer that does not describe an entry lying wholly inside the file is damage, and then
// nothing is read or changed. UI thread only; each change holds a lock on "clip.ts.lock" beside
// the file, so that several editors of one user can copy at once.
#pragma once
#include <cstdint>

struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct tagTEXT;
typedef tagTEXT* HTEXT;
typedef void* HANDLE;

// Flags of clip_hist_add.
enum : uint32_t {
    CHA_BOX = 0x1,     // the view's box selection instead of the range
    CHA_STREAM = 0x2,  // the copy was a character-stream copy
};
// Flags of clip_hist_get.
enum : uint32_t {
    CHG_POP = 0x1,   // the entry is removed after it was read
    CHG_STEP = 0x2,  // only step the file position back over the entry before it
};
// Operations of clip_hist_api (macro API slot 658).
enum : uint32_t {
    CHAPI_ADD = 1444,
    CHAPI_ADD_STREAM = 1871540,
    CHAPI_POP = 21292,
    CHAPI_PEEK = 26945861,
    CHAPI_CLEAR = 5605254,
};
enum : int64_t {
    CLIPHIST_ENTRY_MAX = 40000,  // a longer entry replaces the whole history
    CLIPHIST_FILE_MAX = 70000,   // past this the history is cut back to a third first
};

// The history file's path.
inline constexpr const char* CLIPHIST_PATH = "qkcfg://clip.ts";

// Appends [first, last) of the text (CHA_BOX: the view's box selection) as the newest entry.
// 1, or 0 when the range is empty or outside the text, or the file cannot be written.
int clip_hist_add(HTEXT text, HVIEW view, int64_t first, int64_t last, uint32_t flags);
// Reads the newest entry of the open history file (below the file position with CHG_STEP):
// pastes it into the view in the entry kind's selection mode, else inserts it at the
// destination's cursor. 1, or 0 for an empty or damaged file, or nowhere to put it.
int clip_hist_get(HTEXT destination, HVIEW view, HANDLE file, uint32_t flags);
// The history file opened for reading and writing, or -1 when there is none.
HANDLE clip_hist_open();
// Deletes the history file.
void clip_hist_clear();
// The native function of the macro API: the operation on the whole text or at its cursor.
intptr_t clip_hist_api(HTEXT text, uint32_t operation);
