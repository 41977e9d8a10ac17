// Help lookup: the built-in help texts (command help, settings help and the manual), loaded and
// prepared once per kind, the section of a command or a setting item cut out of them, and the
// tips that show it when the pointer rests on a menu line, a settings list line or a view with
// a help key.
#pragma once
#include <cstdint>
#include <string>

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct tagWND;
typedef tagWND* HWND;

// Help kinds (packed identifiers).
enum : uint32_t {
    HELP_CMDSIDE = 890824,   // command help for the settings side list (cut before "..ファイル")
    HELP_CMD = 504635656,    // command help
    HELP_MANUAL = 380176,    // the manual
    HELP_CFGSIDE = 890575,   // settings help for the side list (cut before "..表示")
    HELP_CFG = 504635407,    // settings help
    HELP_CMD2 = 13686365,    // the help the second menu's commands are looked up in
};

// Lookup codes of help_lookup besides the settings kinds.
enum : uint32_t {
    HELPC_CMD = 4360,    // a command of the standard menus
    HELPC_CMD2 = 611802, // a command of a menu in the second display mode
};

// The prepared help text of a kind with a new reference (text_free it); null when its
// resource cannot be loaded. Cached for the application's run.
HTEXT help_text(uint32_t kind);
// Rewrites a freshly loaded help text of the kind: sections of the other edition go, settings
// references and marker lines are rewritten, headings get their labels and command names.
void help_prepare(HTEXT t, uint32_t kind);
// A new document text holding the section at the help text's cursor: the heading line to the
// next heading, or the cursor's line alone when it is no heading.
HTEXT help_section(HTEXT help);

// The item lists of the four settings kinds help reads labels from.
struct HELPITEMS;
HELPITEMS* help_item_lists(HWND window);
void help_item_lists_free(HWND window, HELPITEMS* r);
// The item line (a new text) that a setting-item reference ("kind-item" or "kind-item-bit")
// names; null when none.
HTEXT help_find_item(HELPITEMS* r, const char* ref);

// The help section (a new text) of a command (kind 4360 or 611802) or a setting item of a
// settings kind (bit -1: none); null when there is none.
HTEXT help_lookup(uint32_t kind, uint32_t item, int bit);
// Show help as a tip; 1 when a tip was shown.
int help_tip_item(uint32_t kind, uint32_t item, int bit);
int help_tip_anchor(HVIEW v, const char* key, uint32_t kind);
int help_tip_view(HVIEW v, uint32_t item);
// The pointer rests on the view.
void help_hover(HVIEW v);

// Frees the cached help texts (at exit, and between tests).
void help_release_all();
