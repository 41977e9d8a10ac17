// Copy and paste of a view: a copy puts a byte range on the pasteboard as the plain string and as
// the private entry that remembers the selection mode, so that a paste in any view inserts it the
// way it was taken (characters, whole lines, paragraphs or a box). Copies made by the user are
// remembered in the copy history and the copy log. Also the text of a selection and the
// operations on a box selection. UI thread only.
#pragma once
#include <cstdint>

struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct tagTEXT;
typedef tagTEXT* HTEXT;
typedef void* HANDLE;

// Flags of clip_copy.
enum : uint32_t {
    CC_RECORD = 0x1,  // into the copy history and the copy log
    CC_FLAG = 0x2,    // the private entry's second line is 1
};
// Flags of clip_paste.
enum : uint32_t {
    CP_BEFORE = 0x1,   // the cursor stays before the inserted text
    CP_CHARS = 0x2,    // the stored mode is ignored
    CP_SELECT = 0x8,   // the inserted text is selected
};
// Flags of vcmd_paste_text.
enum : uint32_t {
    PT_BEFORE = 0x1,
    PT_SELECT = 0x2,
    PT_REPLACE = 0x4,  // a field takes the whole text, a selection is deleted first
};
// Operations of sel_box_op.
enum : int {
    BOX_COPY = 0,
    BOX_DELETE = 1,
    BOX_DELETE_GO = 2,  // and the cursor goes to where the box starts on its first row
    BOX_WRITE = 3,
    BOX_RANGES = 4,
};
enum : uint32_t {
    HISTID_COPY = 25362,
    CLIP_FMT_OWN = 13,
    CLIP_FMT_OWN_FLAG = 14,
    VCMD_COPY_EVENT = 160009,
    VCMD_SELALL = 1157817036,
};

// One row of a box selection: text offset and byte length (0 where the box does not reach).
struct BOXPIECE {
    uint64_t pos;
    uint64_t len;
};
// The pieces of a box, one per row (BOX_RANGES); the caller frees pieces with std::free.
struct BOXRANGES {
    BOXPIECE* pieces;
    int64_t count;
};
// Program options: a box written to a file is also copied.
struct CLIPOPTS {
    uint8_t clipfile;
};
extern CLIPOPTS clip_opts;

// Copies [start, end) of the text in the mode: 1, 0 when end < start.
int clip_copy(HTEXT t, int64_t start, int64_t end, uint32_t mode, uint32_t flags);
int clip_copy_range(HTEXT t, int64_t start, int64_t end, uint32_t mode, uint32_t flags);
int clip_copy_text(HTEXT t);
// Copies the view's selection (src: that text instead); with dst the bytes are inserted there
// instead. 0 for a secret property item.
int clip_copy_selection(HVIEW v, HTEXT src, HTEXT dst);
// Pastes the pasteboard's text into the view, or at dst's cursor; the bytes inserted.
int64_t clip_paste(HVIEW v, HTEXT dst, uint32_t flags);
int64_t clip_get_text(HTEXT t);
// Inserts the bytes at the view's caret the way the mode says; the bytes inserted, 1 for a box.
int64_t vcmd_paste_text(HVIEW v, const char* bytes, int64_t n, uint32_t mode, uint32_t flags);
// Deletes the selection's bytes and starts an empty character selection.
void sel_delete_range(HVIEW v);
// The operations on a box selection (rows: display lines, columns: the pixels between the box's
// anchor x and the caret x): BOX_COPY the copy's result, BOX_DELETE and BOX_DELETE_GO 1,
// BOX_WRITE the bytes written to file (0 on failure), BOX_RANGES 1 with the pieces in out.
// 0 when the box covers no row.
int64_t sel_box_op(HVIEW v, int op, HANDLE file, BOXRANGES* out);
// The piece of the box selection on display line n without copying anything: 1 when the line is
// one of the box's rows (*out then holds its piece, len 0 where the box does not reach), else 0.
int sel_box_piece(HVIEW v, int64_t n, BOXPIECE* out);
// New text: the selection's text, or the caret's display line without a selection.
HTEXT sel_text_or_line(HVIEW v);
// New text: the selection of the text's first view, or the whole shown text.
HTEXT text_sel_text(HTEXT t);
uint32_t clip_fmt_own();
uint32_t clip_fmt_own_flag();
// The process's copy log (made on first use).
HTEXT clip_copy_log();
// Forgets the copy log (at exit and in tests).
void clip_copy_log_free();
// The clipboard format number of the private selection-mode type: no format is
// registered on this platform, so the host's number for it (13).
uint32_t vcmd_clip_format();
