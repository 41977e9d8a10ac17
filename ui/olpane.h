// The outline pane and the heading bar beside a document view: three views of one text under one
// parent window (the pane 30202, the bar 30199, the document), how they find each other, how the
// bar and the pane follow the document caret and the document follows the pane, the fold keys of
// outline lists and the key map of a new pane. The lookups are made afresh at every use. UI
// thread only.
#pragma once
#include <cstdint>

struct tagDIZARO;
typedef tagDIZARO* HVIEW;

// Kinds and roles of the views met here.
enum : uint32_t {
    OLK_INDEX = 15775116,        // index list
    OLK_LIST_B = 30492840,       // outline-pane variants
    OLK_LIST_A = 33648600,
    OLK_LEVELS = 741623592,
    OLK_PANE = 943213586,        // the outline pane proper
    OLK_HEADBAR = 47601293,      // the heading bar's kind
    OLK_EXPLORER = 795393336,    // the explorer pane: its own outline pane
    OLK_MENU = 25958,
};
enum : uint8_t { OL_ROLE_HEADBAR = 40, OL_ROLE_EDIT = 53 };

// Bits of the view's outline flag word (olflags).
enum : uint32_t {
    OLF_LOCKED = 0x8,        // a locked list: it edits its document only inside a command
    OLF_OWNDOC = 0x100,      // an outline list that acts as its own document view
    OLF_HEADBAR = 0x800,     // a document view in heading-bar mode
    OLF_DRAGMOVE = 0x10000,  // headings may be moved by dragging them in the pane
};

// View events and commands taken by outline_view_event.
enum : uint32_t {
    OLE_DBLCLICK = 822224280,
    OLE_ROLE53_LINE = 822234757,  // sent to a role-53 view for a childless line
    OLE_CARET = 893379,
    OLE_TEXT = 238808,
    OLE_PARA = 32161660,
    OLE_LINE = 32161656,
    OLE_UNHANDLED = 5651084,
    OLE_TYPED = 15791240,
    OLE_TYPED2 = 15781865,
    OLE_FOLDCHANGE = 32665727,    // sent with OLE_FOLDCHANGE_ARG after a fold key changed a fold
    OLE_FOLDCHANGE_ARG = 572045,
    OLC_LEFT = 566588,
    OLC_RIGHT = 30662372,
    OLC_FOLD = 328091708,         // acts as Left
    OLC_OPEN = 9121579,           // acts as Right
    OL_KEYSET_EMACS = 9006031,
    OL_KEY_SECTION = 25768573,    // the outline pane's key lines in the built-in menus
};
// The document view's asynchronous notice that carries the pane's ruby record.
enum : uint32_t { OL_RUBY_NOTIFY = 867121 };
// Key codes of outline_fold_key.
enum : int { OLKEY_LEFT = 149, OLKEY_UP = 150, OLKEY_RIGHT = 151, OLKEY_DOWN = 152 };

// The heading list (the bar 30199) beside a view, a role-40 view being its own, or null; the
// heading it shows is its headbarpos.
HVIEW outline_find_headlist(HVIEW v);
// The document view of a list view (possibly the view itself), or null.
HVIEW outline_find_docview(HVIEW v);
// Brings the heading bar of the view up to date for the logical text position pos; 1 when the
// bar changed.
int outline_on_text_changed(HVIEW v, int64_t pos);
// Where a heading bar's heading is looked for after an edit: the caret line of the outline pane
// beside it, else the document caret (logical; -1 when neither has one).
int64_t outline_headbar_caret(HVIEW bar);
// Makes the bar show the heading starting at the logical offset start; 1 when it changed.
int outline_headbar_show(HVIEW bar, int64_t start);
// The outline reaction to a view event or an unhandled command, before the view's own
// handling; 1 when consumed.
int64_t outline_view_event(HVIEW v, uint32_t event, int64_t value);
// The fold keys of outline lists (key codes above, or the commands OLC_FOLD and OLC_OPEN); 1 when
// it acted.
int outline_fold_key(HVIEW v, int key);
// Folds (fold 1) or unfolds every level-2 entry of an index list; 1 when a line changed.
int outline_index_fold(HVIEW v, int fold);
// Scrolls the document view after a jump from the list (list may be null).
void outline_doc_scroll(HVIEW doc, HVIEW list);
// Fills the key map of a new outline pane; a map built again later gets the lines too.
void outline_pane_keys(HVIEW pane);
// 1 for the pane kinds whose key map starts with the pane's own keys.
int outline_takes_pane_keys(HVIEW v);
