// Keys of the built-in input method: the key table ("qkcfg://qkime.key" or the built-in
// section), the key layer before the view's own key map, and the re-delivery of the key that
// closed the candidate window.
#pragma once
#include <cstdint>

struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct KEYSTATE;

// The key that closed the candidate window, posted again by ime_repost_key (msg 0: none).
struct IMEHELDKEY {
    uint32_t msg;
    uint64_t wparam;
    int64_t lparam;
};
extern IMEHELDKEY ime_held_key;
// The key table, made by ime_load_keys; null until then.
extern KEYSTATE* ime_keys;

// Looks the key message (WM_KEYDOWN, WM_CHAR, WM_SYSKEYDOWN) up in the key table and runs
// its input-method command; 1 when the key was consumed.
int ime_kana_key_input(HVIEW v, uint32_t msg, uint64_t key);
// Makes the key table when it does not exist.
// A quarter turn: in vertical writing left moves down, up left, right up, down right.
uint64_t ime_turn_key(uint64_t key);
void ime_load_keys();
// Frees the key table and the user romaji rules (settings applied again).
void ime_forget_keys();
// Posts the kept key message to the view's window again (timer 128).
void ime_repost_key(HVIEW v);
// The view whose text supplies symbol candidates; never null for a view. A path field (one
// that offers the recent files) is its own.
HVIEW ime_candidate_view(HVIEW v);
