// Property-list dialogs: a modal dialog over the fields of a record text.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct tagTEXT;
typedef tagTEXT* HTEXT;

// Runs a property-list dialog over the record's fields. Each line of the item description
// is a caption (beginning with ".") or an item "NAME", TAB, label, TAB, input kind ("strpw"
// a masked password entry); an item's value is read from and stored into the record's field
// whose packed id is its name. Option 4662 names the field the dialog opens on. 1 when
// confirmed with OK (the record holds the values), 0 when cancelled.
// The dialogs of the window layer are not built: a dialog with no answer queued is
// cancelled.
int prop_dialog(HTEXT rec, const void* title, const void* items, HTEXT opts);

// ---- Tests ----
// Queues an answer for the next prop_dialog: confirmed (ok 1) with the value stored into the
// field (field 0: nothing stored), or cancelled (ok 0). Answers are taken oldest first.
void prop_dialog_queue(int ok, uint32_t field, const char* value);
// Answers queued and not taken yet.
int prop_dialog_pending();
// The titles of the dialogs run since the last prop_dialog_clear, oldest first.
const std::vector<std::string>& prop_dialog_titles();
// Drops the queued answers (their values are wiped) and the titles.
void prop_dialog_clear();

// ---- Property item descriptions ----
// Normalises a description (a text or a string; the caller's is never changed) into item lines:
// type, ID, label, unit or value, then tag words ("bit:", options). mode bit 0: field-name mode
// (field 1 is a record field name as written). A new text, its cursor at its end.
HTEXT prop_normalise(const void* description, int mode);
// The mask of a bit field of width w: 2^w - 1 for w from 2 to 16, else 1.
uint32_t prop_bit_mask(int w);
// The width a selector N, W stands for: W when it lies between 2 and 16 and N has one or two
// digits, else 1.
int prop_bit_width(int n, int w);
// The bits N to N+W-1 of a record field's value; N of 32 or more reads 0.
uint32_t prop_bits_get(int64_t value, int n, int w);
// Stores v into those bits of *value (masked to 32 bits); N of 32 or more stores nothing: 0.
int prop_bits_put(int64_t* value, int n, int w, uint32_t v);
