// The candidate window: a popup menu whose list view holds the candidate lines of the segment
// being converted, and the message hook that gives keys their input-method meaning there.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct tagWND;
typedef tagWND* HWND;

// The open bit and the document view of the window are ime/imeseg.h's (ime_candwin_open,
// ime_candwin_view); the key a letter fixed the candidate with is ime/imekeys.h's
// ime_held_key, posted again by the document view's timer 128.
constexpr uint32_t IME_REPOST_TIMER = 128;

// Results the hook ends the menu loop with (the conversion commands act on them).
enum : int64_t {
    IMEK_LEFT = -566588,
    IMEK_SHRINK = -20397187,    // Shift+Left
    IMEK_LEFTC = -20397169,     // Control+Left
    IMEK_RIGHT = -30662372,
    IMEK_GROW = -1103845411,    // Shift+Right
    IMEK_RIGHTC = -1103845393,  // Control+Right
    IMEK_SHIFTENTER = -568577329,
};

// The message hook of the candidate list view (a WINHOOKPROC; data is the document view).
// 1 when it handled the message, 0 to let the list view have it. The host's key path calls it
// with WM_CHAR for letters while the window is open.
int64_t ime_cand_hook(HWND list, uint32_t msg, uint64_t key, int64_t value, void* data);
// Toggles the okurigana of the list's current candidate; 1 when done.
int ime_cand_okuri(HTEXT list);
// Opens the place the candidate line (its tagged words "SRC", "PARA", "OFF") refers to by a tag
// jump; with scroll the source's first view shows the caret on its first row. 1 when jumped.
int ime_cand_jump(const char* line, int scroll);
// A new text with the source block the candidate line refers to: the source line at "PARA"
// (for a snippet, tagged "SNIPET", without the two marks around the word at "OFF"/"LEN" and
// with the lines up to the next empty one), else with the following lines that have as many
// leading tabs as the first of them. Its cursor at the start; null without a live source.
HTEXT ime_cand_block(const char* line);
