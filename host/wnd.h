// Window records and classes of the window-system emulation.
//
// A window is a plain record (tagWND) followed directly by its class's extra bytes. Live windows
// sit on one list whose order is the activation order (head = most recently activated); a
// destroyed window moves to the destroyed list, keeps its record (destroyed bit set) for 50
// seconds so that late pointers find a record instead of freed memory, and is freed by the tick.
// Records never move. UI thread only; none of the lists is locked.
#pragma once
#include <cstddef>
#include <cstdint>

#include "base/inert.h"

namespace pf {
class Window;
class Font;
}  // namespace pf
struct tagTEXT;
typedef tagTEXT* HTEXT;
class WinView;     // host/winview.h: the native view of a view window
class Dialogwork;  // host/winview.h: the delegate of a top-level window's native window

struct tagDIZARO;
struct tagHFONT;
struct tagPEN;
struct tagBRUSH;
struct tagBITMAP;

struct tagRECT {
    int32_t left, top, right, bottom;
};
struct tagPOINT {
    int32_t x, y;
};
static_assert(sizeof(RECT) == 16 && sizeof(POINT) == 8);

// (window, message, wParam, lParam, posted: 1 out of the queue, 0 sent)
typedef int64_t (*WNDPROC)(HWND w, uint32_t msg, uint64_t wparam, int64_t lparam, int posted);

// Scroll-bar state of a window, filled by the caret code.
struct SCROLLSTATE {
    int32_t size;   // 16
    uint32_t mask;  // 7
    int32_t page;   // thumb size in per cent, 1..99; 100 and above: no thumb
    int32_t pos;    // 0..100 per cent of the free track
};
static_assert(sizeof(SCROLLSTATE) == 16);

struct tagWNDCLASSW {
    uint32_t style;  // not interpreted
    WNDPROC lpfnWndProc;
    int32_t cbClsExtra;  // not used
    int32_t cbWndExtra;  // bytes behind each window record of the class
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    void* hbrBackground;
    const uint16_t* lpszMenuName;   // null once registered
    const uint16_t* lpszClassName;  // the registered copy owns its own string
    tagWNDCLASSW* prev;
    tagWNDCLASSW* next;
};
typedef tagWNDCLASSW WNDCLASSW;

// Style bits the emulation interprets.
enum : uint32_t {
    WND_STYLE_OWNED = 0x8,             // with WND_STYLE_SMALLCLIENT: the parent argument is the owner
    WND_STYLE_TOPLEVEL = 0x20000,      // has a native window
    WND_STYLE_BORDER = 0x40000,        // 1-pixel border inside the view
    WND_STYLE_HSCROLL = 0x200000,      // horizontal scroll bar (bottom edge)
    WND_STYLE_VSCROLL = 0x400000,      // vertical scroll bar (right edge)
    WND_STYLE_SCROLLBARS = 0x600000,
    WND_STYLE_FOCUSVIEW = 0x1000000,   // becomes the focus window when its view becomes first responder
    WND_STYLE_SMALLCLIENT = 0x2000000, // top-level client rectangle one pixel smaller
    WND_STYLE_POPUP = 0x8000000,       // not recorded as focus window; top-level: a popup
    WND_STYLE_NOFOCUS = 0x10000000,    // never first responder
    WND_STYLE_BORDERLESS = 0x18000000, // either bit: a borderless top-level window
    WND_STYLE_MINIATURIZE = 0x20000000,
    WND_STYLE_LIGHT = 0x40000000,      // child without a native view
};

// First bit word (bits1).
enum : uint32_t {
    WND1_PAINTSTATE = 0x7u << 9,
    WND1_WHOLEPAINT = 1u << 12,
    WND1_NONCLIENT = 1u << 15,     // every view window: non-client parts and client insets
    WND1_FOCUSRESTORE = 1u << 16,  // lost the focus to a native window; refocused after its teardown
    WND1_BANDKIND = 0x7u << 17,    // ruler-band kind, 0 = none
    WND1_BANDDRAW = 1u << 20,
};
enum { WND1_PAINTSTATE_SHIFT = 9, WND1_BANDKIND_SHIFT = 17 };

// Second bit word (bits2).
enum : uint32_t {
    WND2_WHOLECARET = 1u << 0,
    WND2_LBUTTON = 1u << 1,
    WND2_DROPTARGET = 1u << 3,
    WND2_NCDRAG = 0xFu << 4,
    WND2_OPAQUEBK = 1u << 8,
    WND2_SWALLOWCHAR = 1u << 9,
    WND2_CLOSEOK = 1u << 10,
    WND2_NOFILL = 1u << 11,
    WND2_OWNLINECOLOR = 1u << 12,
    WND2_DESTROYED = 1u << 13,
    WND2_CLOSED = 1u << 14,  // closed by DefWindowProc
    WND2_REPAINTQUEUED = 1u << 15,
    WND2_PAINTEDONCE = 1u << 16,  // drawRect has run at least once
    WND2_VERTICAL = 1u << 19,
    WND2_BATCH = 1u << 21,
    WND2_ROTATED = 1u << 22,
};

// Caret and modal bits (caretbits).
enum : uint8_t {
    WNDC_CARETSHOWN = 1,
    WNDC_CARETON = 2,
    WNDC_INMODAL = 4,
    WNDC_MODAL = 8,
    WNDC_NOATTACH = 0x40,  // never attach children's views (the desktop window)
};

struct alignas(8) tagWND {
    tagWNDCLASSW* cls;  // never null for a created window
    WNDPROC proc;       // own procedure, replacing the class's; null when none
    uint64_t menu;      // menu argument of a top-level window; stored only
    tagDIZARO* view;    // set by the "DIZARO" procedure on WM_CREATE
    int32_t id;         // control id
    tagWND* parent;     // null for top-level windows
    uint32_t style;
    uint32_t exstyle;  // not interpreted
    uint32_t bits1;
    int32_t posscale;    // 1000 for children, 1 for a printing view, 0 for top-level windows
    int32_t repaintval;  // window option 40406081
    uint32_t bkcolor;    // 0x00BBGGRR
    int32_t insetl, insett, insetr, insetb;  // client area inside the native view
    int32_t ncwidth, ncheight;               // total horizontal and vertical non-client size
    int32_t vpx, vpy;                        // viewport origin
    RECT update;
    RECT full;   // {0, 0, logical width, logical height}
    RECT paint;  // being painted
    WinView* nsview;
    Dialogwork* delegate;
    pf::Window* nswindow;
    pf::Font* font;        // default font of view windows, owned
    pf::Font* zoomedfont;  // owned
    uint32_t textcolor, textbkcolor, caretcolor;
    tagHFONT* selfont;
    tagPEN* selpen;
    tagBRUSH* selbrush;
    tagBITMAP* selbitmap;
    int32_t lineheight;  // cache of the default font's line height; 0 = not measured yet
    int32_t penx, peny;
    int32_t zoom;  // per mille; 0 = none
    int32_t zoomedlineheight;
    SCROLLSTATE scroll[2];  // [0] kind 2, [1] kind 1
    uint32_t bits2;
    HTEXT batchtext, batchruns;
    uint32_t linecolor;
    uint32_t destroytime;  // GetTickCount at teardown
    int32_t batchx, batchy;
    int32_t bandstart, bandend;
    int32_t caretx, carety;  // view coordinates (client position plus insets)
    int32_t caretw, careth;
    int32_t caretextent;  // caret line extent, for vertical writing
    uint8_t caretbits;
    tagWND* owner;
    int32_t width, height;  // logical size of the client view in the window's orientation
    uint16_t* title;        // owned; null when none
    tagWND* prev;
    tagWND* next;
    double reqx, reqy, reqw, reqh;  // frame last given to the native object by SetWindowPos
    int32_t xorigin;  // x scroll origin: subtracted from the x of every mouse message
};

// lParam of WM_CREATE.
struct CREATESTRUCT {
    void* lpCreateParams;  // always null
    HINSTANCE hInstance;   // always null
    uint64_t hMenu;
    HWND hwndParent;
    int32_t cx, cy;  // width, height
    int32_t y, x;
    uint32_t style;
    const uint16_t* lpszName;  // view windows pass a text handle here
    const uint16_t* lpszClass;
    uint32_t dwExStyle;  // always 0
};

struct WINDOWPLACEMENT {
    uint32_t length;
    RECT rcWindow;  // the window rectangle, right after the first field
};
static_assert(offsetof(WINDOWPLACEMENT, rcWindow) == 4);

enum { CW_USEDEFAULT = int32_t(0x80000000) };
enum { GW_HWNDNEXT = 1, GW_CHILD = 3, GW_OWNER = 6 };
enum { GWL_WNDPROC = -4, GWL_ID = -5, GWL_STYLE = -2 };

// Milliseconds a destroyed record is kept before it is freed.
enum : uint32_t { WND_FREE_DELAY = 50000 };

// ---- lists ----
extern tagWNDCLASSW* mac_class_list;
extern HWND mac_window_list;  // head: most recently activated
extern HWND mac_window_tail;
extern HWND mac_destroyed_list;  // head: most recently destroyed

// Extra bytes of a window (behind the record).
inline unsigned char* mac_window_extra(HWND w) { return reinterpret_cast<unsigned char*>(w + 1); }

// Live-list links. Unlinking a window that is not on the live list does nothing.
void mac_list_unlink(HWND w);
void mac_list_push_head(HWND w);
void mac_list_push_tail(HWND w);
void mac_list_insert_after(HWND w, HWND after);
// The tick's deferred frees: releases every record on the destroyed list whose destroy time is
// more than WND_FREE_DELAY ms before now (unsigned difference). Answers how many it freed.
int mac_free_destroyed(uint32_t now);
// Returns a destroyed record (already unlinked) to the allocator.
void mac_window_free(HWND w);
// Whether the pointer is a record on the destroyed list.
int mac_is_destroyed_record(HWND w);

// ---- classes ----
tagWNDCLASSW* RegisterClass(const WNDCLASSW* wc);
tagWNDCLASSW* mac_find_class(const uint16_t* name);
int GetClassName(HWND w, uint16_t* buf, int size);
void mac_class_name_format(HWND w);

// ---- creation and destruction ----
HWND CreateWindowEx(uint32_t exstyle, const uint16_t* cls, const uint16_t* name, uint32_t style, int32_t x, int32_t y,
                    int32_t width, int32_t height, HWND parent, uint64_t menu, HINSTANCE instance, void* param);
int DestroyWindow(HWND w);
void mac_destroy_tree(HWND w);
void mac_window_teardown(HWND w);

// ---- the tree ----
int IsWindow(HWND w);  // on the live list
int mac_window_count();
HWND GetWindow(HWND w, int relation);
HWND GetParent(HWND w);
HWND SetParent(HWND w, HWND parent);
int IsChild(HWND parent, HWND w);
HWND GetDlgItem(HWND parent, int id);
HWND mac_root_window(HWND w);
HWND GetActiveWindow();
HWND GetDesktopWindow();

// ---- window longs ----
int32_t GetWindowLong(HWND w, int index);
int64_t GetWindowLongPtr(HWND w, int index);
int32_t SetWindowLong(HWND w, int index, int32_t value);
int64_t SetWindowLongPtr(HWND w, int index, int64_t value);

// ---- title ----
int SetWindowText(HWND w, const uint16_t* text);
void mac_set_title(pf::Window* nswindow, const uint16_t* text);
int GetWindowTextLength(HWND w);
int GetWindowText(HWND w, uint16_t* buf, int size);
int GetWindowPlacement(HWND w, WINDOWPLACEMENT* wp);

// Tests: destroys every window, frees every record and forgets the classes, the desktop window
// and the focus, so that a test starts from an empty window system.
void mac_windows_reset();
