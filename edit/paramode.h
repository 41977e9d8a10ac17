// Paragraph mode of a view: every paragraph is kept as hard lines of a fixed width with a
// hanging indentation under its head (leading blanks, a run of quote characters, a bullet or a
// number with a period), and a numbered head counts on when Enter starts a new item. The
// user's edits are made on a copy of the caret's paragraph, laid out again at the paragraph
// width and written back line by line. UI thread only.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct tagWND;
typedef tagWND* HWND;

// The kind mark of a quote head.
constexpr uint32_t PARA_QUOTE = 0x47043288;
// The view value and system setting of paragraph mode, the width setting.
enum : uint32_t { PARA_MODE = 1979653, PARA_WIDTH = 1406027094, PARA_OPTIONS = 94358533 };

// The paragraph width in characters (60 unless set to 10 or more).
int para_width();
// The head length in bytes of the line (up to its line break or NUL). With a text whose cursor
// stands at that line's start, a numbered head's number is replaced by the next one in the
// text. kind receives PARA_QUOTE for a quote head, else 0.
int para_head_len(const char* line, HTEXT text, uint32_t* kind);
// 1 while the view's paragraph mode is active (mode 2 only when the system setting is not 0).
int para_mode_active(HVIEW v);
// The mode that turns paragraph mode on under the system setting: 2 when it is not 0, else 1.
int para_mode_on();
// Carries out one edit command on the caret's paragraph and lays it out again: 1 when done.
int para_reflow(HVIEW v, uint32_t command, const char* string);
// The view procedure's hook while paragraph mode is on: 1 when the message was handled.
int64_t para_view_hook(HWND w, uint32_t msg, uint64_t wparam, int64_t lparam);
