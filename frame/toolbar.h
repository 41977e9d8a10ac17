// The toolbar of editor frames: the frame's button row (child 30006) filled with the button set
// that the frame's kind and current view call for, replaced only when the set changed; the
// settings file that keeps the toolbar choices of the preview and board modes; the control views
// of toolbar lines; and the key labels of the frame's menu bar. UI thread only.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct EDITFRAME;

enum : uint32_t {
    TOOLBAR_KEY = 27740018,       // the toolbar switches: system record and toolbar settings
    TOOLBAR_ROW = 157163882,      // dlg_set key of the row; also the standard set "vodur.btn"
    TOOLBAR_PROGRAMS = 1225212914,  // system record: blank-separated program words
    TOOLBAR_SETTINGS = 309495726,   // settings kind whose ".cfg" file holds the toolbar flags
};
// Bits of TOOLBAR_KEY in the system record.
enum : uint32_t { TBSYS_HIDDEN = 0x2, TBSYS_USERFILE = 0x4 };
// Bits of toolbar_flags.
enum : uint32_t { TBF_PREVIEW = 0x1, TBF_BOARD = 0x2 };
// Flags of frame_toolbar_update.
enum : int { TBU_ANY_MODE = 1 };  // the view's print-preview mode does not choose the set

// Chooses the frame's button set and fills, creates or removes its row; 1 when the row changed.
// record is a settings record the caller holds (null: the system record for the call).
int frame_toolbar_update(EDITFRAME* frame, HTEXT record, int flags);
// 1 when the two button sets have as many lines and each line's first word packs alike.
int toolbar_same(HTEXT a, HTEXT b);
// The toolbar flags (TBF_ bits) of the toolbar settings; 3 when none are stored.
uint32_t toolbar_flags();
// A new work text loaded from the toolbar settings file (empty when it is missing, bound to its
// path either way); the caller frees it.
HTEXT toolbar_cfg_load();
// The control view of the toolbar line at the text's cursor: a child of the row whose control
// id is the packed name in the line's second field; null when the line has none.
HVIEW toolbar_item_view(HTEXT bar);

// Appends the key assignments of the view's key map to the frame's menu bar text. Without a
// view (none given and the active tab has none) it starts the frame's timer 110 (300 ms), on
// which the frame procedure calls it again. A frame with a menu of its own is left alone.
void frame_menu_keys(EDITFRAME* frame, HVIEW view);
