// The text of a smart status bar: its definition (words separated by blanks: quoted literals,
// fields, "cmd://" buttons and line breaks) turned into the bar's line, with the inline tags the
// line renderer draws (0x1F opens a tag, 0x1D separates its attribute, 0x1E closes it) for the
// input-mode box, check-box icons and command buttons. Three timers keep it current: the
// refresh (also posted for an immediate one), the batched refresh after a count, and the count
// step that brings the whole text's counts up to date.
#pragma once
#include <cstdint>
#include <string>

struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagWND;
typedef tagWND* HWND;
struct STATTOTALS;

enum : uint32_t {
    STATLINE_TIMER_REFRESH = 29998,  // render again (every 30 s, and posted at once)
    STATLINE_TIMER_PENDING = 29987,  // a batched refresh: 500 ms after statline_mark_pending
    STATLINE_TIMER_COUNT = 29995,    // the count step: every 50 ms once a count field was shown
    STATLINE_REFRESH_MS = 30000,
    STATLINE_PENDING_MS = 500,
    STATLINE_COUNT_MS = 50,
    // Keys of the bar view's record text.
    STATLINE_KEY_PENDING = 34029270,  // 1 while a batched refresh waits
    STATLINE_KEY_COUNTED = 5766428,   // 1 once the count timer was started
    STATLINE_KEY_LINES = 15685,       // lines of the last text
};

// Fields of a definition (packed names).
enum : uint32_t {
    SLF_DATE = 188645,
    SLF_TIME = 945257,
    SLF_IME = 12137,
    SLF_CHAR = 150390,
    SLF_LINE = 572045,
    SLF_LOCATE = 750930341,
    SLF_NAME = 654953,
    SLF_FNAME = 10732649,
    SLF_FEDIT = 10316504,
    SLF_INSOVR = 568616922,
    SLF_LINEP = 20593636,
    SLF_LINES = 20593639,
    SLF_PAGEP = 26929780,
    SLF_PAGES = 26929783,
    SLF_TITLE = 34038581,
    SLF_PREKEY = 997939645,
    SLF_LFCODE = 735831365,
    SLF_CHCODE = 194995013,
    SLF_CHCPAR = 194996214,
    SLF_CHC = 4179,
    SLF_UNIS = 998263,
    SLF_WORDS = 39354499,
    SLF_GENKOS = 432329311,
    SLF_CMD = 4360,   // "cmd://" and a command name: a button
    SLF_BREAK = 438,  // a line break inside the bar
};

// Builds the bar's text for the view from the definition and sets it on the bar view (nothing
// when it is unchanged). Nothing for a null bar view or definition.
void statline_render(HVIEW v, HVIEW bar, const char* definition);
// The text statline_render would set, and the number of its lines; for a null view the fields
// write nothing. The bar view (may be null) takes the count timer's first start.
std::string statline_text(HVIEW v, HVIEW bar, const char* definition, int* lines);
// Message hook of every bar view: its timers.
int64_t statline_hook(HWND w, uint32_t msg, uint64_t wparam, int64_t lparam, void* data);
// Every bar of the view that has no refresh waiting gets one in 500 ms.
void statline_mark_pending(HVIEW v);
// Replaces the bar view's text when it differs, inside a redraw freeze, with the view's
// read-only flag off during the change.
void statline_set_text(HVIEW bar, const std::string& text);

// The count forms, appended to out: "%d字" of the characters (UNIS), "%d語" of the words
// (WORDS), and the half and page forms below for CHC, CHCPAR and GENKOS.
void count_text(std::string& out, uint32_t field, const STATTOTALS& counts);
// The half units halved ("3", "3.5"), with "." after an incomplete count.
void count_half_text(std::string& out, const STATTOTALS& counts);
// Manuscript pages of 20 lines: whole pages, or pages and tenths of the part page in halves of
// its lines; "." after an incomplete count.
void count_pages_text(std::string& out, const STATTOTALS& counts);
