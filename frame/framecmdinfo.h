// The file properties dialog "プロパティ" of the editor frame: a list of the text's file, code,
// newline, size, partial-load and kind lines, and buttons that open the code dialogs, copy the
// file name, count characters, open the folder, encrypt, and the input method's menu.
// UI thread only.
#pragma once
#include <cstdint>
#include <string>

struct tagDIZARO;
typedef tagDIZARO* HVIEW;

enum : uint32_t { FCMD_INFO = 438279 };

// The dialog's lines ("label TAB value LF" each, in the internal code), from the text as it
// is and its file as the file system has it now.
std::string frame_info_lines(HVIEW v);
// Runs the dialog; the code of the button that ended it (-1 when it did not run).
int64_t frame_info_dialog(HVIEW v);
