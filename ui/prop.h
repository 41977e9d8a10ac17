// Property item descriptions and the dialogs made of them.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;

// The dialogs over item descriptions: prop_dialog, prop_dialog_flags, prop_run.
#include "ui/propdlg.h"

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
