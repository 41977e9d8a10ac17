// What the editor asks of smart input (the completion popup, its collector and the source
// analysis), and the popup's state that the editor's key, mouse and dialog filters read. The
// feature sets the roads once at start-up (app/roads.cpp), before a second thread exists; the
// editor names none of its functions. Unset, each gives the answer beside it: that of an editor
// in which no completion runs.
#pragma once
#include <cstdint>

#include "text/roads.h"  // text_road_or, text_road

struct tagWND;
typedef tagWND* HWND;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagRECT;
typedef tagRECT RECT;
struct WORDSEG;
struct QINREQ;

// State bits of QINPOPUP::flags.
enum : uint8_t {
    QIN_OWNSKEYS = 0x02,  // the list is active: it takes the keys
    QIN_EXPLICIT = 0x20,  // shown for an explicit request that showed a status message
    QIN_QUIET = 0x40,     // the same for a quiet request
};

// The completion popup "QUICKINPUT": the one program-wide popup state. Used on the UI thread
// only; a collector thread never touches it.
struct QINPOPUP {
    HWND popup;        // the current "QUICKINPUT" window; null when none is open
    HWND outer;        // the popup kept open behind a nested one
    HVIEW target;      // the editing view the candidates are for
    HTEXT source;      // the text the candidates came from (no reference; text_free clears it)
    HVIEW smart_view;  // the word-part dialog's view while it runs
    uint8_t flags;     // QIN_ bits
    uint8_t before;    // occurrence lists: word segments shown before each occurrence (0-255)
    uint8_t after;     // and from its start to the end of the piece (1-255)
};
extern QINPOPUP qin_pop;
// 1 while smart input is active: a completion popup is open.
int smart_input_on();

enum : uint32_t {
    QIN_LIST_ID = 30200,     // control identifier of the popup's list view
    QIN_EVENT_DONE = 12137,  // the view's WM_ASYNCNOTIFY of a finished collection (data: the request)
};
// Placement flags of a popup beside a view's anchor.
enum : uint32_t { QPP_NEW = 0x1, QPP_SEGMENT = 0x2, QPP_NOGAP = 0x4, QPP_FRAMEEDGE = 0x100 };
// The text type's completion options (YXIMEF) and the bit that holds the middle-match choice.
enum : uint32_t { QIN_COMPLETION = 1552402122, QIN_MIDBIT = 1u << 29 };

struct SMARTROADS {
    // Asks for candidates for the word at the view's caret; 1 when a request was started. (0)
    int (*build)(HVIEW v, int flags);
    // A request came back from the collector to its view. (nothing)
    void (*collected)(HVIEW v, QINREQ* req);
    // A view is going away: a collection it runs is waited for, a request for it stays
    // unshown, an open popup for it closes. (nothing)
    void (*view_gone)(HVIEW v);
    // The screen rectangle into *out for a popup of width x height beside the view's anchor
    // (the word segment, the composition start or the caret). (nothing: *out stays)
    void (*place_popup)(HWND popup, RECT* out, int32_t width, int32_t height, HVIEW v, int vertical,
                        uint32_t flags);
    // For a word segment of the paragraph starting at line: the byte distance from the word to
    // the closing mark of the quote that opens just before it (before limit). (0: none)
    int64_t (*quote_span)(const char* line, const char* limit, const WORDSEG* seg);
    // At exit: a running collection is stopped and waited for, and the completion files go.
    // (nothing)
    void (*quit)();
};
extern SMARTROADS smart_roads;
