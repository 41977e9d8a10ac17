// The undo log of a text: one growing byte text of records, one per edit, with a log
// cursor between the done records (before it) and the undone ones (after it).
// Invariant: the log is a run of whole records; the log cursor, the save floor, the
// auto-save mark and the group start lie on record boundaries at or before the log's
// end. Typed characters merge into the record before them, so a word is one record.
//
// Record, as bytes (numbers little-endian):
//   size (3: bytes after this field) | position (1, 2 or 4) | position tag (1:
//   UNDO_POSTAG + width code) | data (n: the inserted or the deleted bytes) |
//   length (1, 2 or 4: n) | kind (1: kind, group bit, width code of the length)
// Width codes: 0 up to 255 (1 byte), 1 up to 65,535 (2), 2 above (4), 3 no bytes (0).
// A record is read backward from its kind byte and skipped forward by its size.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;

// Kinds (the kind byte with its low three bits clear) and the parts of the kind byte.
enum : uint8_t {
    UNDO_INSERT = 0x20,
    UNDO_FWDDEL = 0x10,
    UNDO_BACKDEL = 0x18,  // a deletion made while the text's `undostate` is not 0
    UNDO_KINDMASK = 0xF8,
    UNDO_GROUPBIT = 0x04,
    UNDO_WIDTHMASK = 0x03,
    UNDO_POSTAG = 0x08,
};

// Bits of UNDO::state.
enum : uint8_t {
    UNDO_ERROR = 0x01,    // an edit could not be recorded, or an undo failed
    UNDO_FORCEBK = 0x02,  // backups forced for the text
    UNDO_ONEFILE = 0x04,  // the history dialog shows one backup file only
    UNDO_NOFLOOR = 0x08,  // the save floor no longer marks the saved content
};

// UNDO::replay bit 0: a replay is running. UNDO::group: bit 2 the current group bit,
// bits 4-6 the group nesting.
enum : uint8_t { UNDO_REPLAYING = 0x01, UNDO_GROUPCUR = 0x04, UNDO_NESTMASK = 0x70 };

// Flag of undo_step and undo_redo: everything down to the save floor, or up to the end.
enum : int { UNDO_ALL = 0x04 };

// Flags of undo_record.
enum : int { UNDO_REC_DELETE = 0x01 };

constexpr int64_t UNDO_MAXEDIT = 16777200;  // an edit this large or larger is not recorded
constexpr int64_t UNDO_MAXMERGE = 1048575;  // a merged record's data stays below this
constexpr uint32_t UNDO_LOGSTEP = 65536;    // initial size and growth step of the log
constexpr int64_t UNDO_FITSIZE = 10000000;  // largest text for backups and auto-save

struct UNDO {
    HTEXT log;
    uint8_t replay;
    uint8_t suspend;  // recording is off while it is not 0
    uint8_t state;
    uint32_t spans;       // nesting of backup editing spans
    uint32_t nrecs;       // records appended; undo does not lower it
    uint32_t mergekind;   // kind a following single character may merge into; 0 none
    int64_t mergepos;     // insert, forward delete: where that character must stand;
                          // backward delete: where its deletion must end
    uint8_t group;
    int64_t groupstart;   // log cursor when the outermost group began
    int64_t savefloor;    // log position of the saved content
    int64_t asavemark;    // log length at the last auto-save
    uint32_t asavetime;   // tick count of the last auto-save
    HTEXT archive;        // the open backup archive, or null
    HVIEW histview;       // while the history dialog is open: the editing view,
    HTEXT histtext;       // the document,
    HTEXT savedlog;       // and the document's own log
};

// ---- The state ----

// Gives the text an undo state with an empty log (a state it has is kept); 1, or 0
// when none could be made.
int undo_new(HTEXT t);
int undo_enable(HTEXT t);
// Frees the log, the backup archive text and the state.
void undo_free(HTEXT t);
void undo_disable(HTEXT t);
int undo_has(HTEXT t);
// Empties the log; the save floor and the auto-save mark go to 0, merging stops, the
// error bit is cleared.
void undo_reset(HTEXT t);
void undo_clear(HTEXT t);
// 1 when the text is small enough for backup generations and auto-save.
int undo_fits(HTEXT t);

// ---- Recording ----

// Records an edit at a physical position: an insertion after its bytes are in place,
// a deletion (flag UNDO_REC_DELETE) while they still are. Nothing is recorded without
// an undo state, while suspended or replaying, or for a text that may not be edited.
void undo_record(HTEXT t, int64_t phys, int64_t n, int flag);
// Records an empty insertion at a logical position, so that undoing to it puts the
// cursor there; 1 when recorded.
int undo_markpos(HTEXT t, int64_t log);
// flag 0 begins a group (answers 0), 1 ends it: 1 when the outermost group recorded
// something. The records between the outermost begin and end form one undo step.
int undo_group(HTEXT t, int flag);
// flag 1 raises the suspension count, 0 lowers it (never below 0); the new count.
int undo_setsuspend(HTEXT t, int flag);
int undo_suspend(HTEXT t, int flag);

// ---- Undo and redo ----

// flag 0: 1 when an undo step is possible; 1: 1 when a redo step is.
int undo_can(HTEXT t, int flag);
int undo_avail(HTEXT t, int flag);
// One undo step on the view's text with the given undo state (null: the text's own);
// UNDO_ALL undoes everything down to the save floor. 1 on success.
int undo_step(HVIEW v, UNDO* u, int flags);
// One redo step (UNDO_ALL: every record to the log's end); the last replay's result.
int undo_redo(HVIEW v, UNDO* u, int flags);
// The same on a text; the caret of the text's first view follows.
int undo_steptext(HTEXT t, UNDO* u, int flags);
int undo_redotext(HTEXT t, UNDO* u, int flags);
// Replays the record that ends at the log cursor onto the text: flag bit 0 clear
// undoes it, set redoes it. The log cursor moves to the record's start. The record's
// group bit plus 1, or 0 (log cursor unchanged) for a damaged record or a record that
// does not fit the text.
int undo_replay(HTEXT t, HTEXT log, int flag);
// A text property that always reads 0.
int undo_zero();

// ---- Log primitives (at the log's cursor) ----

// Inserts v in its width; the width code, or -1 when the log cannot grow.
int undo_putint(HTEXT log, uint32_t v);
// Reads backward a value of the width code; 0 when too few bytes precede.
uint32_t undo_popint(HTEXT log, int code);
// Inserts a 3-byte size; 1, or 0 when the log cannot grow.
int undo_putsize(HTEXT log, uint32_t size);
// Reads a 3-byte size forward and moves past it; -1 when fewer than 3 bytes follow.
int64_t undo_getsize(HTEXT log);
// The kind byte before the cursor, or -1.
int undo_peekkind(HTEXT log);
// Moves over the next whole record: 1, or 0 with the cursor unchanged when fewer than
// 4 bytes remain or the record does not fit.
int undo_nextrec(HTEXT log);
