// The five styles of a view and embedded styles.
//
// A view shows its text with one record of each style kind: text type, view style,
// colour-rule set, paragraph style and print layout, walked in that order wherever all five
// are. The view's style-choice record holds, per kind, the chosen record's ID under the
// kind's chosen key and, when the document carries its own copy of the style ("専用設定"),
// that copy as one attribute text under the kind's embedded key. Settings files never hold
// an embedded style. A change of a settings record is queued by its ID and sent to every
// window every 200 ms; frames refresh the views that use the record.
#pragma once
#include <cstdint>

#include "text/rec.h"

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct tagWND;
typedef tagWND* HWND;

// The style kinds in their order (CFGKIND_FILE, _VIEW, _COLOR, _PARA, _PRINT).
extern const uint32_t cfg_style_kinds[5];

// The embedded style ID of a kind: {2012226455, 657221548, 34864832, kind}.
constexpr uint32_t CFG_EMBEDDED_A = 2012226455u, CFG_EMBEDDED_B = 657221548u, CFG_EMBEDDED_C = 34864832u;

// Keys of the style-choice record beyond the styles' own.
enum : uint32_t {
    CFG_STYLE_RECIDKEY = 608162,  // stands for the kind's own key in the value-key lists
};

// Flags of cfg_embed_styles.
enum : int {
    CFGEMB_TORECORD = 1,   // copy from the style-choice record into the record (else back)
    CFGEMB_CHOSEN = 2,     // only the chosen keys
    CFGEMB_CURRENT = 4,    // make each kind's current style its embedded style in the target
    CFGEMB_VARIANTS = 0x10,  // the embedded pass also copies the per-variant keys
};

// Flags of cfg_rec_copy_into.
enum : int { CFGCOPY_HEADER = 1 };  // as a header field, written only when it changes

// Change messages (two words of the record ID each) and the frames' PDF notice.
enum : uint32_t {
    CFGMSG_PDFNOTICE = 5080,
    CFGMSG_CHANGED2 = 5085,  // third and fourth words: the ID is complete
    CFGMSG_CHANGED1 = 5086,  // first and second words
    CFG_CHANGE_TIMER = 79,   // the main timer's timer that runs cfg_flush_changes
    CFG_CHANGE_INTERVAL = 200,
};

// ---- Embedded style IDs and keys ----

// The kind when id is an embedded style ID (first three words equal), else 0 (also for null).
uint32_t cfg_embedded_index(const RECID* id);
// Writes the embedded style ID of the kind into out; returns out.
RECID* cfg_embedded_id(RECID* out, uint32_t kind);
// The per-variant embedded key of the kind (VIEW, PRINT, PARA) for a PDF variant, or 0.
uint32_t cfg_embedded_key(HVIEW view, uint32_t kind, uint32_t variant);
// The key of the kind in the style-choice record: the chosen key (embedded 0) or the
// embedded key (1); a PDF document with the main text keeps its VIEW, PRINT and PARA
// embedded styles per variant. 0 for any other kind.
uint32_t cfg_style_key(HVIEW view, uint32_t kind, int embedded, uint32_t variant);
// cfg_style_key with the current variant of the view's PDF document (0 when none).
uint32_t cfg_style_key_view(HVIEW view, uint32_t kind, int embedded);

// ---- The styles of a view ----

// The record ID of the style of the kind the view uses: its own choice; for the text type
// the text's type; for the paragraph style the one its view style names; the one the text
// type names under the kind; the kind's standard record. The null ID for the text type of a
// view with fixed styles. out is returned.
RECID* cfg_style_id(HVIEW view, uint32_t kind, RECID* out);
// Chooses the record for the view. Returns id (replaced by the embedded ID where the PDF
// document keeps the style per variant), or null for the text type of a view with fixed
// styles, or for a view without a style-choice record.
RECID* cfg_style_set(HVIEW view, uint32_t kind, RECID* id);

// ---- Embedded styles ----

// The embedded ID of the set's kind in out, when the set was opened for a view and its kind
// is a style kind; else null.
RECID* cfg_embedded_id_set(HTEXT set, RECID* out);
// A new record holding the set's embedded style for its view, or null without a view or a
// style-choice record.
HTEXT cfg_embedded_rec(HTEXT set);
// A new record of the embedded style stored under key: from the ".text" document's header,
// the PDF's settings record or the style-choice record; when none is stored, a copy of the
// style the view uses (kind given) or the kind's defaults. Its "Message-Id:" is the embedded
// ID of the set's kind. Null without the set's view, its style-choice record or a key.
HTEXT cfg_embedded_build(HTEXT set, uint32_t key, uint32_t kind);
// Stores the record as one attribute text under key of target (flags CFGCOPY_HEADER). 1
// when stored (or already so).
int cfg_rec_copy_into(HTEXT set, HTEXT record, HTEXT target, uint32_t key, int flags);
// cfg_rec_copy_into under the embedded key of the set's kind for the set's view.
int cfg_embed_store(HTEXT set, HTEXT record, HTEXT target, int flags);
// 1 when the record is an embedded style (of any kind), else 0; one of the set's own kind
// is stored into the view's style-choice record (and a PDF's settings). No settings file is
// written.
int cfg_embed_save(HTEXT set, HTEXT record);
// Makes the style the view uses now for the kind its embedded style in target: a copy under
// key and the kind's chosen key set to the embedded ID. variant: 608162 for the plain
// embedded key, else the PDF variant whose style is meant. 1 when stored.
int cfg_embed_current(HVIEW view, uint32_t kind, uint32_t variant, uint32_t key, HTEXT target);
// Copies the style values between the view's style-choice record and the record
// (CFGEMB_ flags), with the thirteen per-document values.
void cfg_embed_styles(HVIEW view, HTEXT record, int flags);

// ---- Change broadcasting (UI thread) ----

// Stores the record into the list (rec_store) and queues its ID as changed unless the set
// is the environment kind; rec_store's result.
int cfg_rec_store_notify(HTEXT set, HTEXT list, HTEXT record);
// Queues the ID, unless it is an embedded ID or names a pseudo record of the set.
void cfg_note_change(HTEXT set, const RECID* id);
// Sends every queued ID to every application window and frame of the calling thread
// (CFGMSG_CHANGED1, then CFGMSG_CHANGED2) and empties the queue.
void cfg_flush_changes();
// The queued IDs, one "%m" line each (tests); valid until the queue changes.
const char* cfg_pending_changes();
// The change messages of a frame window's procedure, for every view below the window. 1
// for the three messages, else 0.
int cfg_frame_notify(HWND w, uint32_t msg, uint64_t wparam, int64_t lparam);
// Refreshes the view when it uses the record: its text type, view style, colour-rule set,
// paragraph style or print settings.
void cfg_view_style_changed(HVIEW view, const RECID* id);
// Posts the message twice to every application window and every frame of the thread.
void app_broadcast(uint32_t msg, uint64_t wparam, int64_t lparam);
