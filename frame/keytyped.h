// Small services of the keyboard path: the commit of letters typed while the platform's input
// method showed them, the window waiting for the second stroke of a multi-stroke key, and the
// character of an input-method key message. UI thread only.
#pragma once
#include <cstdint>

struct tagWND;
typedef tagWND* HWND;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;

enum : uint32_t {
    KEY_KANA_SOURCE_SETTING = 566278333,  // on: committing switches to the kana input source
    KEY_KANA_SOURCE_PROP = 15730106,      // frame property that selects it
};

// The running system's commit-off switch: while set, key_commit_typed re-inserts nothing.
extern uint8_t key_commit_off;

// The letters typed since the last other key are inserted again as typed text when they stand
// byte-equal right before the caret on its line (inside one command bracket); 1 when there were
// letters and committing is not switched off, else 0. The letters are forgotten either way.
int key_commit_typed(HVIEW v);
// Pending 1 records the window that holds an unfinished key prefix; 0 forgets it.
void key_prefix_window_set(HWND w, int pending);
// The recorded window, or null.
HWND key_prefix_window();
// The character of an input-method key message (key code 229). This platform's input method
// never hands one: 0.
uint32_t key_ime_char(HWND w, int64_t lparam);
