// Loading a file (or another text's content) into a text that views already show: the content
// is replaced, then every view of the text is brought back to a consistent state (text type,
// notation, display settings, caret and its row, read-only state), and the undo log is kept.
// A reload that cannot read its file keeps the old content (modified, with its undo log) and
// writes the failure to the trace; a text without a path ends empty.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct RECID;

// Flags of vcmd_load_file and vcmd_open_file.
enum : uint32_t {
    VLF_RAW = 0x1,        // neither the old character code nor the old line-break kind is re-applied
    VLF_APPLYALL = 0x2,   // every view re-applies all its display settings
    VLF_TOP = 0x4,        // the caret to the start of the text afterwards
    VLF_END = 0x8,        // the caret to the end of the text afterwards
    VLF_NOCODE = 0x10,    // the old character code is not re-applied
    VLF_NOBREAK = 0x20,   // the old line-break kind is not re-applied
    VLF_FROMTEXT = 0x100, // the source is a text whose content replaces the text's
};

// The system setting that adds load flag 1 (value READ) or 2 (value 671) to a reload.
enum : uint32_t { VLOAD_SETTING = 395084957, VLOAD_READ = 846328, VLOAD_671 = 671 };

// Replaces the text's content from src (a file path as a text or string; with VLF_FROMTEXT a
// text; null empties it) and re-applies its views; type is the text-type record id to assign
// (null: the type it had). 1 when the new content is in, 0 when the file could not be read (a
// text that has a file then keeps its old content) and for a null text.
int vcmd_load_file(HTEXT t, const void* src, uint32_t flags, const RECID* type);
// vcmd_load_file without a type record.
int vcmd_open_file(HTEXT t, const void* src, uint32_t flags);

// The extension, with its '.', that decides the text's type: ".txt" without a file name or
// extension; through a last ".pdf" to the extension before it when there is one. The string
// stays valid until the next call.
const char* vcmd_text_ext(HTEXT t);
// Replaces the extension of the path text by vcmd_text_ext of the text; 1 when done.
int path_set_text_ext(HTEXT path, HTEXT t);
