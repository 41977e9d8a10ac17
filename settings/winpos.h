// Window placement: frame windows (editor frames, dialog frames, the filer) keep their
// rectangle and a few state bits as one value "%d,%d,%d,%d,%d" (left, top, right, bottom in
// screen coordinates with y downward, then the bits) under a key of a settings record, the
// system record or a settings set's record, chosen by the caller.
//
// A value is written only when its text changed, so a frame closed where it was opened
// leaves its record unmodified.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagWND;
typedef tagWND* HWND;
typedef struct tagRECT RECT;

// State bits of a placement value.
enum : uint32_t {
    WINPOS_MAXIMISE = 0x1,  // restore maximised (from the minimised test, never set here)
    WINPOS_ZOOMED = 0x2,    // the second size-state test; no effect on restore
    WINPOS_STATE1 = 0x4,    // the frame's first special state (16908), restored only without a rectangle
    WINPOS_STATE2 = 0x8,    // its second special state (4041)
};

// Flags of cfg_apply_winpos.
enum : int { WINPOS_FIT = 1 };  // fit the stored rectangle into the main screen's work area

// Stores the frame's placement under the body key of the record when the text differs
// from the stored one. Nothing for a window that is not a frame.
void cfg_save_winpos(HTEXT record, uint32_t key, HWND w);  // macro 242
// Writes "%d,%d,%d,%d,%d" of the rectangle and bits: 1 when written, 0 when the stored
// value was the same.
int cfg_winpos_field(HTEXT record, uint32_t key, const RECT* r, uint32_t bits);
// cfg_apply_winpos with no flags.
int cfg_load_winpos(HTEXT record, uint32_t key, HWND w);  // macro 243
// Restores the stored placement: 1 when the window was moved or maximised, else 0.
int cfg_apply_winpos(HTEXT record, uint32_t key, HWND w, int flags);
// The first four numbers of the stored value into r (all 0 when the key is missing); 1 when
// a fourth number was present.
int cfg_read_winrect(HTEXT record, uint32_t key, RECT* r);

// Writes the value's length bytes under the key with rec_set's key kind and value format
// in flags, only when the stored bytes differ or the field is missing; 1 when written.
int rec_set_if_changed(HTEXT record, uintptr_t key, uint32_t flags, const void* data, int64_t length);
// frame_place (placed 1) or frame_set_rect (0).
int winpos_place(HWND frame, const RECT* r, int placed);
