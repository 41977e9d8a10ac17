// Message boxes of the window layer.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <cstdarg>

struct tagDIZARO;
typedef tagDIZARO* HVIEW;
// Sizes a box's message view to its text, at least as wide as the row of buttons under it.
void msgbox_fit_message(HVIEW message, HVIEW buttons);

// The one engine: formats (flag 0x400: the arguments are one pointer to 64-bit slots), shows the
// box built from dialog parts (button row 30200, message 30201, check box 30202) and answers.
int msgbox_va(const char* fmt, va_list ap, uint32_t flags);

// Shows a message box with the formatted text and a single OK button; returns when it is
// closed.
void msgbox_ok(const char* fmt, ...);

// ---- message boxes with flags ----
// The formatted text with the buttons the flags pick (the low byte is the button set: 0 OK only,
// 1 yes, no and cancel, 2 to 7 the same with other labels; 0x100 makes "no" the default; 0x200 adds
// the check box "今後このメッセージを表示しない(&I)"): 6 yes or OK, 7 no, 2 cancel (also Escape),
// 556626173 yes or OK with the check box ticked.
int msgbox(uint32_t flags, const char* fmt, ...);
int msgbox_yesno(const char* fmt, ...);     // flags 1
int msgbox_yesno_no(const char* fmt, ...);  // flags 0x101

// ---- Tests ----
// While a list is set, no box is shown: each formatted text (internal code) is appended to
// it, an OK box counts as closed and any other box as cancelled (2). Null shows boxes again.
// Returns the list set before.
std::vector<std::string>* msgbox_capture(std::vector<std::string>* shown);
