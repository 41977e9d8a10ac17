// The settings dialog: every settings set that governs one document view (environment, text
// type, view style, colouring, paragraph styles, print layout) edited in one modal property
// list, either as tabbed pages, one page per category, or as one list beside an index in
// category or menu order. Only one exists at a time (frame id PS_FRAME_ID). View-related
// changes are previewed in the view while it is open; OK saves the modified records and
// applies them, any other ending restores the view. The page and item it was left on are
// remembered for the run of the program. UI thread only.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct tagWND;
typedef tagWND* HWND;

// Keys of the options record.
enum : uint32_t {
    PSO_BASIC = 95297,      // basic-settings mode: one page, no set buttons, title "基本設定"
    PSO_PREFS = 5328450,    // the title ends in " (Preferences)"
    PSO_LAYOUT = 595,       // 0 the list layout; absent or non-zero the tabbed layout
    PSO_PAGE = 748049,      // tabbed: the page index to open (from 0; from 1 for prop_settings_dialog)
    PSO_LASTPAGE = 32847788,  // tabbed: open the page with index 11
    PSO_POSITION = 494260,  // absent, 0 or PSO_KIND_REQ with 21400 the last kind: the remembered position
    PSO_ORDER = 906572,     // list layout: 1 menu order (the default), 0 category order
    PSO_KIND_REQ = 525388,
};

// Fields of the settings work record (the user data of the list hooks).
enum : uint32_t {
    PSW_TABBED = 595,
    PSW_ORDER = 906572,
    PSW_TYPE_SET = 33857451,
    PSW_VIEW_SET = 33857452,
    PSW_PARA_SET = 33857453,
    PSW_COLOR_SET = 33857454,
    PSW_PRINT_SET = 33857455,
    PSW_ENV_SET = 33857456,
    PSW_KIND = 21400,   // initial position: the kind of the item's set
    PSW_ITEM = 4662,    // the item ID
    PSW_LINE = 572045,  // the display line
    PSW_BIT = 2936,     // the bit number plus 1
    PSW_INDEX_SHOWN = 943213586,
};

// Results besides 0 (nothing) and 1 (OK): the follow-up command sent to the view after closing,
// or PSR_ENV, which closes without one.
enum : uint32_t {
    PSR_TAGSW = 33648755,
    PSR_VIEW_LIST = 1345636211,
    PSR_COLOR_LIST = 5754947,
    PSR_PRINT_LIST = 27644387,
    PSR_ENV = 33972521,
};

enum : uint32_t {
    PS_FRAME_ID = 893684,
    PS_PLACE_CMD = 74607,
    PS_ID_INDEX = 30199,
    PS_ID_LIST = 30200,
    PS_ID_EMPTY = 30009,
    PS_PAGES_MAX = 15,
    PS_TIMER_FOLLOW = 97,
    PS_TIMER_POSITION = 98,
    PS_TIMER_PREVIEW = 99,
    PS_FRAME_PREFS = 0x400,  // frame flag: opened as the preferences
};

// The dialog on the view with an options record (or null); the result above.
int prop_settings_list(HVIEW view, HTEXT options);
// The same with the page index of PSO_PAGE counted from 1.
int prop_settings_dialog(HVIEW view, HTEXT options);
// The title of the tabbed layout and of the list layout.
void prop_settings_title(HWND dialog, HVIEW view, HTEXT type_set, HTEXT style_set, HTEXT extra_set);
void prop_settings_list_title(HWND dialog, HVIEW view, HTEXT work);

// The position remembered between openings (program-wide, never saved).
struct PSMEMORY {
    int32_t page;
    uint32_t kind, item;
    int32_t line, bit;
};
PSMEMORY* prop_settings_memory();
