// Menu texts: a text of lines, each a title line ("." per level, then the title), a command line
// (a command name, an optional state prefix in parentheses, a TAB and the caption) or another
// line. A command's state lives in its line: a stored number in the prefix wins; without one
// the prefix's option words give the bits, and may bind the check mark to a settings value.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;

// State bits of a menu line.
enum : uint32_t {
    MS_CHECKED = 0x1,
    MS_GREYED = 0x2,
    MS_OPT2 = 0x4,
    MS_BOUND = 0x10,     // the check mark follows a settings value
    MS_RADIO = 0x20,     // consecutive such lines form one group
    MS_NUMERIC = 0x40,   // the name begins with a digit
    MS_KIND1 = 0x10000,
    MS_KIND2 = 0x20000,
};

// Operations of menu_group_state.
enum : uint32_t {
    MG_CHECK = 24816,      // check the cursor's line in its group
    MG_CHECKED = 9272,     // the command identifier of the group's checked line
    MG_CAPTION = 10782199, // cursor to the caption of the checked line
};

// Modes of menu_line_options.
enum : int { MO_READ = 0, MO_WRITE = 1, MO_BINDING = 2, MO_STORE = 0x80 };

// Greys or enables every command line but the reserved ones in menu_enable.
constexpr uint32_t MENU_ALL = 2238977856u;

// A text collects state changes as lines of its own (propflags bit).
constexpr uint16_t TPF_STATELIST = 0x0010;

// Moves the cursor to the start of the first line whose name packs to id; 1 when found.
// 0 when not (the cursor then at the end), for a null text or a zero identifier.
int menu_find(HTEXT t, uint32_t id);
// The state prefix position of the line holding the logical position: right after the name (or
// the dots of a title), where a "(" not followed by a double quote or a character below "!"
// stands; null when the line has none or for -1. numeric (may be null) says the name begins
// with a digit.
const char* menu_line_prefix(HTEXT t, int64_t pos, int* numeric);
// The state of the line at the position; 0 without a prefix (64 on a numeric line).
uint32_t menu_line_state(HTEXT t, int64_t pos);
uint32_t menu_cur_state(HTEXT t);
// 4111 for a line of kind 1, 4360 of kind 2, else 0.
uint32_t menu_line_kind(HTEXT t, int64_t pos);
// Evaluates the prefix's option words. MO_READ gives the state; MO_WRITE writes the check bit
// (bit 0 of the stored number) to the bound value; MO_BINDING gives the bound key and its record
// into rec, or 0. MO_STORE with MO_READ writes a computed state into the line.
uint32_t menu_line_options(HTEXT t, int64_t pos, int mode, HTEXT* rec);
// Writes the state into the line's prefix: a stored number is replaced, or put in front of the
// option words, or "(n)" goes after the name. 0 when the line has no prefix position.
int menu_write_state(HTEXT t, int64_t pos, uint32_t state);
// Writes the state of the cursor's line; with MS_BOUND also to the bound value, with MS_RADIO
// and MS_CHECKED the line becomes the checked member of its group. 0 without a prefix position.
int menu_cur_set_state(HTEXT t, uint32_t state);
// A radio group operation from the cursor's line (MG_*).
intptr_t menu_group_state(HTEXT t, uint32_t op);
// The state of the command's line; 0 when it is not in the menu.
uint32_t menu_state(HTEXT t, uint32_t id);
// For a radio member the identifier of its group's checked line (0 when none), else bit 1.
intptr_t menu_checked(HTEXT t, uint32_t id);
// 1 unless the command is greyed (a missing command counts as enabled).
int menu_enabled(HTEXT t, uint32_t id);
// Sets (on 1) or clears (0) the check mark: 1 at once when it already is so, else menu_set_state.
int menu_check(HTEXT t, uint32_t id, int on);
// Enables (1) or greys (0) the command; MENU_ALL stands for every named command line but the 20
// reserved identifiers 376679259 to 376679278. 1, or 0 for a null text.
int menu_enable(HTEXT t, uint32_t id, int on);
// Writes the state into every line of the command: 1 when one was found. A state list gets in
// addition a new first line of the name in lower case with that state.
int menu_set_state(HTEXT t, uint32_t id, uint32_t state);
// Replaces the caption (field 2) of the command's first line when it differs; 1 when found.
int menu_set_caption(HTEXT t, uint32_t id, const void* caption);
// Removes the stored numbers (and one space after each) from every prefix that begins with one.
void menu_clear_states(HTEXT t);
// A new text with the command's menu path, "[title]" and "[caption]" joined by the menu words
// (flag 0: "of the menu" after the top menu's title); null when the command is not in the menu.
// The path comes from the main menu, or the help menu for the command help text.
HTEXT menu_path_of(HTEXT doc, uint32_t id, int flag);
