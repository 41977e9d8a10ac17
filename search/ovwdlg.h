// The small dialogs that start the ruby, conversation and opening-lines overviews. Each edits the
// global search conditions, so the next dialog of its kind starts with the last values.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;

int ovw_ruby_dialog(HVIEW v);
int ovw_talk_dialog(HVIEW v);
int ovw_opening_dialog();
// The first filter of the ruby and conversation dialogs: the selected line, the parent or ruby
// text of the markup under the caret, or the Japanese word at the caret; null for none.
HTEXT ruby_text_at_caret(HVIEW v);

// Check-box names of the dialogs (packed by the dialog layer).
extern const char* const ovw_talk_box_names[6];
