// Colour values written in texts, and the colour picker dialog "色の選択" that the window
// layer's colour chooser runs.
#pragma once
#include <cstdint>

struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct tagWND;
typedef tagWND* HWND;
struct tagTEXT;
typedef tagTEXT* HTEXT;

// What the chooser hands the dialog: the colour 0xAABBGGRR and the flag word (bit 7: the
// transparency field; bits 6-7 also choose the sample's height).
struct COLORREQ {
    uint32_t color;
    uint32_t flags;
};
enum : uint32_t { COLORREQ_ALPHA = 0x80 };

// Header fields of the dialog's record text and the history list of chosen colours.
enum : uint32_t {
    COLORREC_RED = 23512,
    COLORREC_GREEN = 12603794,
    COLORREC_BLUE = 117401,
    COLORREC_ALPHA = 2260513,
    COLOR_HIST = 23582,
};
// The dialog's own buttons and controls.
enum : uint32_t { COLORBTN_HIST = 385616, COLORBTN_READ = 846328, COLORBTN_WRITE = 39483365 };
enum : int { COLOR_ID_RED = 30200, COLOR_ID_GREEN = 30201, COLOR_ID_BLUE = 30202, COLOR_ID_ALPHA = 30203,
             COLOR_ID_SAMPLE = 30204 };

// A CSS colour at *p ("#RRGGBB", "#RGB", "rgb(r, g, b)" or a colour name) as 0x00BBGGRR, *p
// moved past it; 0 and *p untouched when none is there. The string must end in a NUL. The view
// is not consulted.
uint32_t md_parse_color(const char** p, HVIEW v);

// red | green << 8 | blue << 16, and alpha << 24 when the record has the alpha field.
uint32_t color_from_record(HTEXT rec);
// Runs the dialog; 1 on OK (the request's colour then holds the choice), 0 on cancel.
int vcmd_color_pick(COLORREQ* req);
// The dialog's message hook: 1 for message 24, else 0.
int64_t vcmd_color_hook(HWND w, uint32_t msg, uint64_t wparam, int64_t lparam, void* data);
// The chooser of the window layer: flags 1, or 129 for transparency; the title is not shown.
// 1 when the user confirmed (*color then holds the choice).
int color_choose(HWND owner, uint32_t* color, const void* title, uint32_t flags);
