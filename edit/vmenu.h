// Menu item states of a view: before a menu over the view opens, its lines are enabled or greyed,
// checked or cleared, and the output items' captions name the chosen output kind. Only the menu
// text changes; a menu without a line for an id is left as it is.
#pragma once
#include <cstdint>

struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct tagTEXT;
typedef tagTEXT* HTEXT;

// Application option words the menu states read (the frame's settings fill them).
extern uint32_t app_view_options;  // bits 5, 6 and 11 check items of their own
extern uint8_t app_flag_byte;      // bit 7 checks 1154281272
// Bit of app_state: the internet features are switched off.
constexpr uint32_t APPS_NOINTERNET = 0x1000;
// Bit of a menu text's propflags: its zoom items form a radio group cleared before one is checked.
constexpr uint16_t TPF_MENURADIO = 0x0008;

// The filer's menu update to a view: wParam the view record, lParam the menu text.
constexpr uint32_t WM_INITMENUVIEW = 4976;

// Bits of the view's layout word (tagDIZARO::layoutword) these states read.
enum : uint32_t {
    VLW_ALIGNCELLS = 0x8000,       // bit 15: the cell item of column alignment
    VLW_ALIGNMODE = 0x3C000000,    // bits 26-29
    VLW_COLALIGN = 0x80000000,     // bit 31: column alignment on
};

// 2 when item id is to be checked, 1 when not, 0 for an id without a rule or a null view.
int vcmd_menu_check(HVIEW v, uint32_t id);
// The output kind's label: "FTP", "HTML+FTP", "HTML", "EPUB" or "PDF".
const char* vcmd_output_label(uint32_t kind);
// Brings the menu text up to date for the view; a null view or menu does nothing.
void vcmd_output_menu(HVIEW v, HTEXT menu);
// The check state the menu would give the command: 0 for a command without one (or a null
// view), 1 off, 2 on.
int vcmd_toggle_state(HVIEW v, uint32_t command);
