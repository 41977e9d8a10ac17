// Text types and the extension lists.
//
// A text type is a settings record of the file kind (934687) read through the text it is
// assigned to. The image list and the non-text list of the system record are cached for the
// whole program and read from every thread: each cache has its own recursive mutex (lock
// order: non-text list before image list), refreshes at most once per 60,001 ms, and never
// frees a list it handed out while it lives, so a pointer a reader holds stays valid.
#pragma once
#include <cstddef>
#include <cstdint>

#include "text/rec.h"

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagWND;
typedef tagWND* HWND;

// Keys of a text type that these functions name.
enum : uint32_t {
    TYPE_NOTATION = 25963,
    TYPE_HEADMODE = 379768,
    TYPE_LANGUAGE = 21001,
    TYPE_AUTOINDENT = 2624908,
    TYPE_DISPMODE = 87645926,
    TYPE_DISPVALUE = 5316,
    TYPE_TAGRULES2 = 87621703,
    TYPE_OPTIONS2 = 1211577968,
    TYPE_QUOTEDLINKS = 566382553,
    TYPE_HEADPAT1 = 492180328,  // to 492180333: heading patterns of levels 1 to 6
};
// A stored auto-indent mode that reads as 4.
constexpr int32_t TYPE_AUTOINDENT_OLD4 = 491763;

// Keys of the system record's lists.
enum : uint32_t {
    STYLE_SYS_IMAGEEXTS = 343586923,
    STYLE_SYS_BINARYEXTS = 343577714,
};
// The identifiers by which callers name the two lists.
extern const RECID style_binary_list_id;
extern const RECID style_image_list_id;

// ---- The text type of a text ----

// The text's type record, assigned on first demand unless the text says not to; owned by
// the text (do not free). Null when it has none.
HTEXT style_text_type(HTEXT t);
// Integer field of the text's type; 0 without a type or field.
int32_t style_type_int(HTEXT t, uint32_t key);
// The same, with the stored value 491763 read as 4.
int32_t style_type_int2(HTEXT t, uint32_t key);
// Heap copy (free it) of a string field of the type, or null.
char* style_type_str(HTEXT t, uint32_t key);
// Copies the first field (up to TAB, CR, LF or NUL) of a string or text into buf of size
// bytes, cut at size - 1 and terminated; the length copied.
int style_copy_name(char* buf, const void* name, int size);
// The extension under which the text looks up its type: its file name's, else ".htm" for
// HTML-kind mail and record texts, the "Subject:" line's, or ".mail"; "" when none. A
// subject's extension lives in the text's name buffer until the next call on the text.
const char* style_text_ext(HTEXT t);

// ---- Extension lists ----

// Heap copy (free it) of the system record's list the identifier names; null for another
// identifier or a missing field.
char* style_ext_list(const RECID* id);
// The cached image list and non-text list (binary list, ".bk", image list); not copies, do
// not free. Null when there is none.
const char* style_image_exts();
const char* style_binary_exts();
// 1 when the extension (with its dot) is on the list: found without regard to case, and
// followed there by ";", a blank or the end of the list.
int style_ext_in_list(const char* list, const char* ext);
// The membership tests against the cached lists, each under its list's lock.
int style_is_binary_ext(const char* ext);
int style_is_image_ext(const char* ext);
// The first field of a string or text tested against the image list.
int style_is_image_field(const void* field);
// UI thread: writes both lists into the system record (null or empty removes one) and saves
// it, holding both list locks so that no refresh reads the record half changed. 1 when saved.
int style_ext_lists_set(const char* binary, const char* image);

// Tests: both caches read the record again on their next use.
void style_ext_caches_expire();

// ---- The text-type settings dialog ----

// Class callback of the text-type settings dialog, a hook on its property list (user data: the
// set): on WM_PROPCMD with 238808 (the current item changed) or 438392 (all items) it enables
// the items that depend on the changed one; 1 for those, else 0.
int64_t style_type_dlg_proc(HWND list, uint32_t msg, uint64_t command, int64_t lparam, void* set);
