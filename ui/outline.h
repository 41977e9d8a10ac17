// Outline lists: a view whose display lines are entries collected from one or more documents,
// one per heading (or, under a search marker, per matching line).
// Invariant: the entries of a document are one run of the display-line table in document order
// (a multi-document outline starts each run with the document's own line), and every entry lies
// below that document's scan position; text beyond it is scanned lazily, 65,536 bytes a step.
//
// Fields of an entry (a DISPLINE): pos the title's offset, len its length (a line match: the whole
// line with its break), level, flags (DLF_HIDDEN filtered out, DLF_FOLDED, DLF_INFOLD), height
// the list line height, tabx the title's offset in its paragraph, extra the document, the special
// kind field of kindbits the entry type, cellw the entry's own text (type 8 only).
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct tagWND;
typedef tagWND* HWND;
struct DISPLINE;

struct OUTLINEDOC {
    HTEXT doc;         // one reference held by the list
    uint64_t scanpos;  // offset scanned so far, 0 when added
};
static_assert(sizeof(OUTLINEDOC) == 16);

enum : uint32_t {
    OUTLINE_STYLE_LIST = 0x400,    // creation style: an outline list
    OUTLINE_STYLE_MULTI = 0x8000,  // with OUTLINE_STYLE_LIST: a multi-document outline
    OUTLINE_STEP = 65536,          // bytes of a document per scan step
};
enum : int32_t {
    OUTLINE_TIMER_SYNC = 125,  // caret sync, 500 ms after collected or edited entries
    OUTLINE_TIMER_DOCS = 126,  // multi-document refresh, every 500 ms
    OUTLINE_TIMER_MS = 500,
};
// Entry types.
enum : uint32_t { OLT_HEADING = 0, OLT_DOCLINE = 7, OLT_OWNTEXT = 8 };
// Flags of outline_on_edit.
enum : int { OLE_INSERTED = 0, OLE_DELETING = 1, OLE_DELETED = 3 };

// Entry fields that live in shared record slots.
// Row table edits of an outline-like list: a copy of e before row at (total + 1 appends); rows
// first..last leave the table, released and uncounted.
bool outline_row_insert(HVIEW v, int64_t at, const DISPLINE& e);
void outline_rows_remove(HVIEW v, int64_t first, int64_t last);
HTEXT outline_entry_doc(const DISPLINE* e);
uint32_t outline_entry_type(const DISPLINE* e);
int64_t outline_entry_parastart(const DISPLINE* e);

// Makes the view an outline list by its creation style (nothing without OUTLINE_STYLE_LIST);
// a multi-document outline gets its empty document list and view timer 126.
void outline_view_init(HVIEW v, uint32_t style);
// The search marker: a section filter, or with textkind line matches; null clears it. The
// entries are collected again.
int outline_set_marker(HVIEW v, const char* marker, int textkind);

// Collects further entries (all: to the end of each document); nonzero while more remains.
int outline_extend(HVIEW v, int all);
// Appends the entries found from the document's cursor line up to end; the number added.
int64_t outline_scan(HVIEW v, HTEXT doc, int64_t end, int flags);
// An edit of the document at its cursor: OLE_INSERTED after length bytes went in, OLE_DELETING
// before length bytes go, OLE_DELETED after.
void outline_on_edit(HVIEW v, HTEXT doc, int64_t length, int flags);
// The document's whole content was replaced.
void outline_drop_doc(HVIEW v, HTEXT doc);
// Re-evaluates the line filter over all entries.
void outline_refilter(HVIEW v);
// Moves the list caret to the entry that holds the document view's caret; 1 when it moved.
int outline_sync_caret(HVIEW v);
// Timer 126: lists the frame's documents afresh (force: update even when unchanged).
void outline_docs_refresh(HVIEW v, int force);
// One OUTLINEDOC per distinct document shown in the tabs of the frame's split panes.
int outline_multidoc(HWND frame, HTEXT list);
// The table is dropped: every document leaves the watch registry and the list empties.
void outline_docs_unregister(HVIEW v);
// The view is destroyed: every document reference of the list goes.
void outline_docs_release(HVIEW v);
// The view's display-line table was dropped: scanning starts again from the top.
void outline_table_dropped(HVIEW v);

// The watch registry: {document, outline view} pairs.
void outline_watch(HTEXT doc, HVIEW v, int add);
int outline_is_watched(HTEXT doc);
// The change notice of a text for its outline views and the watching ones: phase 0 after an
// insertion, 1 before a deletion, 3 after it, 0x10 whole content (logical position).
void outline_text_changed(HTEXT t, int64_t pos, int64_t len, int phase);

// Opens the folds that hide the caret line; 1 when one opened.
int ovw_expand_cursor(HVIEW v);
