// The platform's panels as the rest of the system uses them: open, save and folder selection, the
// dictionary popup, the floating colour and font panels, the list of font families, and the text of
// a list-kind view. Paths cross as the internal code. UI thread only.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct tagWND;
typedef tagWND* HWND;

// A new work text with the chosen file's path, or null when cancelled. With a text, the panel
// starts in the folder of its file name. title (internal code, null: the platform's) heads it.
HTEXT mac_open_panel(HTEXT t, const char* title = nullptr);
// A new work text with the chosen path, or null. With a text that has a file name, the panel starts
// in its folder with its file part as the name, and the answer gets that name's extension when it
// has none; without one, an answer without extension gets ".txt". title as for the open panel.
HTEXT mac_save_panel(HTEXT t, const char* title = nullptr);
// Keeps a path that has an extension, else appends ext (with its dot) when that is not empty.
// Answers the path's extension (inside the text) or ext.
const char* mac_panel_name(HTEXT path, const char* ext);
// 1 and the path text's content replaced by the chosen folder (no trailing separator), or 0 and
// the path untouched. The folder is chosen through the save panel with a dummy file name.
int mac_folder_panel(HTEXT path);
// The dictionary popup for a word at the caret: this platform has none, so nothing is shown.
void mac_show_definition(HVIEW v, const void* word);

// Colour values are 0xAABBGGRR; flag bit 0 shows the opacity, whose byte is 0 without it.
enum : uint32_t { COLORPANEL_ALPHA = 1 };
int mac_colorpanel_show(uint32_t color, uint32_t flags);  // 1
uint32_t mac_colorpanel_get();
int mac_colorpanel_visible();
void mac_colorpanel_close();

// Fields of the font panel's record.
enum : uint32_t { FONTREC_FACE = 299900, FONTREC_SIZE = 10796408 };
// Shows the font panel with the face (a text or string, or null) at size tenths of a point.
void mac_fontpanel_show(const void* face, int32_t size);
// A new record text: the panel's font, converted from "HiraKakuProN-W6" at 12 points: its
// display name (FONTREC_FACE) and its point size with one decimal (FONTREC_SIZE).
HTEXT mac_fontpanel_get();
int mac_fontpanel_visible();
void mac_fontpanel_close();
// A new work text, one installed font family per line (UTF-8, not converted), cursor at 0.
HTEXT mac_font_families();

// The text of a menu-kind (613533) or list-kind (22087196) view with its cursor moved to the
// caret, or null for other windows.
HTEXT mac_list_text(HWND w);
// The same text when the menu line at its cursor is a checkable item (state bit 0x10 or 0x20),
// else null.
HTEXT mac_list_item_text(HWND w);
