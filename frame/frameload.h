// Loading a file into a frame's document text: the text loader reads the bytes, then they are
// recognised (the manual, a PDF, an archive, a backup generation, a raw record or binary file)
// or detected and converted to the internal code and line break. A huge file is first read
// as a 32 KB sample, which decides its code and line end, and then as the window the user
// asked for.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;

// What the big-file check asks and the loader follows; callers zero it. An all-zero record
// reads the whole file as text.
struct LOADOPTS {
    uint16_t open_mode;         // 0 text, 1 binary, n >= 2 records of n bytes
    uint8_t partial_flags;      // bit 0: the window is cut at line starts
    uint8_t partial_size_mb;    // window length in MiB; 0 the whole file
    uint32_t partial_start_mb;  // window start in MiB
    uint32_t size_low, size_high;  // the file's size
    uint8_t cont_flags;         // bit 0: take the previous window below instead of the MiB values
    uint64_t prev_start;        // that window's start in bytes
    uint32_t prev_size;         // its length in bytes
};

// Flags of frame_load_text (bits 0-1 are set from the open mode; other bits go to the loader).
enum : uint32_t {
    FL_NAMEONLY = 0x8,          // attach the name only, read no file
    FL_KEEPCONTENT = 0x8000,    // keep the content, only attach the file
    FL_PDFDEFER = 0x40000000u,  // the caller extracts an own-dialect PDF's main text itself
    FL_RAW = 0x80000000u,       // record or binary: the bytes stay as read
};

// Open modes of the system setting 395084957: the file is kept open shared, or exclusively.
enum : int32_t { OPENMODE_SHARED = 846328, OPENMODE_EXCLUSIVE = 671 };
// The header fields of ".text" documents that name the code and the line end.
enum : uint32_t { HDR_CODE = 399, HDR_NEWLINE = 23528 };

// Whether the path names the built-in manual ("rc://help"), which opens only to be read.
bool frame_is_manual(const void* path);
// frame_load_text with no preferred code and the open mode of the settings.
int frame_load_file(HTEXT t, const void* path, uint32_t flags, const LOADOPTS* opts);
// Fills the document text from the file (a text or string; null for a new untitled document);
// code is a preferred code or -1, openmode a file-keeping mode or -1, opts null or the load
// options. 1 when the text holds the document, 0 when it does not (the caller discards it).
int frame_load_text(HTEXT t, const void* path, uint32_t flags, int32_t code, int32_t openmode,
                    const LOADOPTS* opts);
// Detects the code and line end of a text that holds a file's raw bytes and converts it to
// the internal code and line break, recording both for the save; code is a preferred code or
// -1. Always 1.
int frame_decode_loaded(HTEXT t, int code);
// Turns an own-dialect PDF text into the view of its embedded main text.
void frame_open_main_text(HTEXT t);
void frame_pdf_main_text(HTEXT t);  // the loader's name for it
// After a load with FL_PDFDEFER, once the view exists: opens the main text the loader left to
// the caller and ends the bulk change it began. Nothing for any other text.
void frame_open_deferred_main_text(HTEXT t);
// 1 when the text may be opened: it holds no NUL byte, or it is UTF-16; otherwise the user is
// asked whether to open the damaged file, and only yes gives 1.
int text_check_broken(HTEXT t);
// Re-reads the file attributes of the view's text: a file with the read-only attribute sets the
// text's write-protected state and makes the view read-only.
void frame_refresh_file_attrs(HVIEW v);
