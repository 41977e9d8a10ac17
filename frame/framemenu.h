// The menu bar of editor frames: which menu text a frame shows (by kind, mode and the user's
// menu settings), its adaptations (removed items, English titles, program commands), the
// dynamic sections filled when a menu opens (recent files, window switching), the check marks
// of the frame menu and the frame's items in a view's context menu. UI thread only.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct EDITFRAME;

// Menu sources and sections.
enum : uint32_t {
    FMENU_STD = 613533,          // "ze10.mnu", also the dlg_set key of the bar (list view 30005)
    FMENU_ALT = 14060829,        // "ze10hm.mnu"
    FMENU_REPLACE = 1115826305,  // mode 2: section of the standard menu set
    FMENU_SEARCH = 1157325524,   // mode 1
    FMENU_RECENT = 10463312,     // recent-files section, its setting and its history list
    FMENU_RECENT_FIRST = 376679259,
    FMENU_RECENT_LAST = 376679278,
    FMENU_WINDOWS = 39203408,    // window section
    FMENU_WIN_SWITCH = 1411322716,
    FMENU_WIN_CLOSE = 1411322717,
    FMENU_WIN_LAST = 1411322719,
};
// Bits of the menu setting 27731018 (ENVOPTS::prmnb).
enum : uint32_t { FMS_ENGLISH = 0x1, FMS_USERFILE = 0x4, FMS_ALTBAR = 0x100 };

// A section of a menu set (ui/menudef.h) as a new menu text; null when it is missing or empty.
HTEXT frame_menu_section(int set, uint32_t section);
// Chooses, adapts and installs the frame's menu bar; the frame keeps one reference to it in
// menu_text (none for a frame without menu), and its top-level access letters in menu_letters.
void frame_menu_build(EDITFRAME* f);
// The built-in menu mode of the view's frame (replace 1: the replace menu, 0: the search
// menu), then a rebuild; nothing for a view outside an editor frame.
void frame_menu_mode(HVIEW v, int replace);
// The access letters of the frame's top-level menus (bit n for "A" + n); 0 for no frame.
uint32_t frame_menu_letters(const EDITFRAME* f);
// Refills one dynamic section of the menu: at the line holding the logical position *pos, or
// (pos null) over the text from its first line, else in the first submenu that holds it. 1 when
// the section was found and refilled.
int frame_menu_sections(const int64_t* pos, HTEXT menu, uint32_t section, EDITFRAME* f);
// Check marks of the frame menu from the frame's state; then WM_INITMENUTEXT to the view
// window and WM_VIEWOP 613533 to the frame window, both with the menu.
void frame_menu_states(EDITFRAME* f, HTEXT menu);
// The frame's items at the end of a view's context menu (views of a frame's tabs only).
void frame_menu_context(HVIEW v, HTEXT menu);
// Appends the caption of a cached web page (its title, cut to 40 bytes with "...", or the
// file's name) to the menu text.
void menu_web_caption(HTEXT menu, const void* file);

// The English form of a top-level menu title line (".." and the title), or the line itself.
// Lines and titles in the internal code.
const char* frame_menu_english(const char* line, char* buf, int size);

// ---- The administrator's internet switch ----
// Reads the switch from the administrator record once per process; later calls do nothing.
void win_internet_switch();
// 1 while internet features are not permitted.
int win_internet_blocked();
// Tests: forget what was read (blocked -1), or fix the answer (0 or 1).
void win_internet_reset(int blocked);

