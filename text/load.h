// Loading texts from files. The loader reads a file's bytes as they are (no code or
// line-end conversion: the caller converts afterwards), optionally only a window of a
// huge file, optionally keeping the file open under a lock, and records the file's path
// and last-write time in the text.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;
typedef void* HANDLE;

// Messages of the text-object protocol.
enum : uint32_t {
    TM_LOAD = 579352,       // to an object text instead of loading: wParam the flags, lParam the path
    TM_LOADED = 750840376,  // to an object text after a successful load
};

// Load flags.
enum : uint32_t {
    TL_KEEPMASK = 0x3,     // 0 read and close; 1, 3 keep open with a shared lock; 2 exclusive
    TL_GAPBEHIND = 0x4,    // the gap behind the content (else a reserve in front of it)
    TL_NAMEONLY = 0x8,     // do not touch the file: the path is only the text's name
    TL_MSGBOX = 0x10,      // a message box when the file cannot be opened
    TL_NOOPEN = 0x20,      // do not open the file, but the path still sets `hasname`
    TL_HEADER = 0x80,      // recognise a "text-header:" first line and protected documents
    TL_MAYBEMISSING = 0x100,  // a missing file gives an empty text and 1
    TL_RELOAD = 0x200,     // keep the recorded path and name bits; a missing file is an error
    TL_PLAIN = 0x400,      // the text has no text type
    TL_WORK = 0x800,       // with TL_PLAIN: a work text
    TL_TRACKTIME = 0x4000,  // track the file's last-write time
    TL_KEEPCONTENT = 0x8000,  // only forget the old file; nothing is read
};

// The partial-load window of a huge file, owned by the text (`partwin`, malloc'd).
struct PARTWIN {
    uint64_t len;       // bytes of the window (at most a signed 32-bit count once adjusted)
    uint32_t mb;        // the window length the user asked for, in megabytes
    int32_t align;      // 0 none; 1 align to 16 bytes; n > 1 to n bytes (fixed records)
    uint32_t wcode;     // the file's code, which aligns line starts in UTF-16 files
    int32_t wnl;        // 1 when the file's lines end with CR
    uint64_t offset;    // file offset of the window
    uint64_t filesize;  // the file's size at load time
    uint8_t wflags;     // bit 0: align the window to line starts
    uint8_t state : 2;  // PW_RESTRUCTURED once the PDF store changed the text's object structure
};
enum : uint8_t { PW_LINES = 0x1 };
enum : uint8_t { PW_RESTRUCTURED = 2 };

// An end this close to the file's end reads on to the end.
constexpr uint64_t PARTWIN_TAILSLACK = 16384;

// 1 loaded, 0 not. An object text gets TM_LOAD instead and its answer is returned.
int text_loadfile(HTEXT t, const void* path, uint32_t flags);
int text_load(HTEXT t, const void* path);  // flags 0
int text_loadcore(HTEXT t, const void* path, uint32_t flags);
// text_loadfile with the file decoded from the code while it is read, a piece at a time, so
// that its raw bytes are never whole in memory: the text holds the internal code. For a code
// code_stream_takes refuses, or a window, as text_loadfile. *nul (when given) tells whether
// the bytes held a NUL.
int text_loaddecoded(HTEXT t, const void* path, uint32_t flags, uint32_t code, bool* nul);
// text_load of a copy of the text's own path; 0 without `hasname`.
int text_reload(HTEXT t);
// 1 when the text's file is now held open with the lock of mode (1, 2 or 3); 0 for mode
// 0, when a handle is already held, or when the file cannot be opened.
int text_keepopen(HTEXT t, int mode);
// The share value for the file layer: mode 2 exclusive (0), every other mode shared.
uint32_t text_sharemode(int mode);
// A document opened in a frame and bound to a file name: its file is to be locked while it is
// open, with the lock the open-mode setting gives (the view's timer 119 takes it).
int text_lock_option(HTEXT t);
// With mode 1 (shared) or 2 (exclusive) opens the text's file and keeps it open under that lock,
// so that other writers are kept out until the text lets it go (a save gives it up for its write
// and takes it again). 0 when it did nothing: mode 0, a file already kept, an object text, an
// archive entry or a partial window, or the file cannot be opened with that lock.
int text_lock_file(HTEXT t, int mode);
// The last-write time of the text's file into *ft; 1 when the file exists.
int text_statfiletime(HTEXT t, uint32_t* ft);
// With `trackfiletime`: `filetime` from the file, 1; cleared and 0 when the file is
// gone. Without it: 0.
int text_updfiletime(HTEXT t);
// New string (free): the native full path (schemes resolved, then path_full) in the internal
// code; null for null.
char* text_nativepath(const void* path);
// Reads the file (or its window) into a fresh buffer of its size + reserve bytes, the
// reserve being the gap, in front of the content or behind it. 1 on success; 0 leaves the
// text without a buffer.
int text_readfile(HTEXT t, HANDLE hfile, uint32_t reserve, int gapfront);
// Loads the head of a file converted to the internal code, for a preview or a title:
// 0 failed, 1 the first 4,096 bytes (cut at their last whole line, then "(以降省略)"),
// 2 the whole file.
int text_loadpreview(HTEXT t, const void* path);
// Inserts at most the first n bytes of a file at the cursor: 0 failed, 1 part, 2 all.
int text_readhead(HTEXT t, const void* path, uint32_t n);
