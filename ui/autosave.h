// Auto-save: documents that are modified and not saved are copied, after a quiet period,
// into the mailbox "qkcfg://autosave.mbx", one message per document (header "From" the
// title, "Subject" the display title, the body the content in the internal code), so
// that their content survives a crash. Documents with an open backup generation are
// auto-saved into it instead. Each document tab owns a record; the frame passes change,
// tick and close events to it. UI thread only.
//
// The first copy of a record is built whole and placed as a new own file of the mailbox;
// later copies replace that file through a save's fresh file and rename, so a crash at
// any moment leaves each message file either absent or whole.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;

// Fields of the auto-save record.
enum : uint32_t {
    ASF_DOC = 2239916600u,   // the bound document (the record holds a reference)
    ASF_OBJDOC = 940484,     // the document given to an object of kind 2568173
    ASF_TITLE = 40602821,    // title: file path, mail header 17176 or "無題%d%s"
    ASF_DISPLAY = 34038581,  // display title
    ASF_PATH = 10732649,     // the message holding the stored copy ("" when storing failed)
    ASF_CHANGED = 945257,    // GetTickCount of the last change seen (deleted by a store)
    ASF_STORED = 238808,     // the document's change count at the last store
    ASF_TICKED = 8597102,    // the change count at the last tick (kind 2568173 only)
};

// Events of autosave_store, by packed identifier.
enum : uint32_t {
    ASE_CHANGE = 238808,
    ASE_TICK = 34029270,
    ASE_STORE = 888557,
    ASE_CLOSE = 5618849,
    ASE_DROP = 34459851,
};

// The system record's date key of the hourly clean-up.
constexpr uint32_t ASAVE_CLEANKEY = 244483975;

// New record object (answers TM_DESTROY by unbinding); binds the document when given.
HTEXT autosave_new(HTEXT doc);
// Binds a document (null unbinds) and fills the titles; a rebound record stores into a
// new message. 1 done.
int autosave_bind(HTEXT rec, HTEXT doc);
// The event handler; 1 when it stored or dropped a copy, else 0.
int autosave_store(HTEXT rec, HTEXT doc, uint32_t event);
// The auto-save mailbox, made when missing; null on failure.
HTEXT autosave_open_mbx();
// The auto-save mailbox when its folder exists, opened without its auto-remove and loaded;
// null otherwise.
HTEXT autosave_stored_mbx();
// Deletes every message whose title (list field 5) equals the record's title, except the
// record's own stored copy. The count deleted.
int autosave_drop_same_title(HTEXT mbx, HTEXT rec);
// 1 when the clean-up of the key is due (a key other than ASAVE_CLEANKEY: once a day);
// a due check stores now under the key.
int autosave_cleanup_due(uint32_t key);
// Deletes old stored copies: with more than 10, from the 50th line, or from the message
// at which the sizes first pass 5,000,000 bytes. The count deleted.
int autosave_cleanup();
// Object kind 2568173.
HTEXT autosave_obj_new();

// The titles the record would get for the document: title and display title.
void autosave_titles(HTEXT doc, char** title, char** display);
// Switches storing off (the system setting's option) or on again; the previous state.
int autosave_set_storeoff(int off);
// The size limit of auto-saved documents in MiB as the system options hold it: 0 the default,
// a negative value no limit. No settings key feeds it yet: 0 unless set; the previous value.
int autosave_size_option();
int autosave_set_size_option(int mb);
