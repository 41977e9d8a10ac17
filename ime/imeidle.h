// The idle analysis: while a view rests, its text's paragraphs are restored from the word cache
// or analysed, and their words learned, so that drawing, search and conversion find them ready.
#pragma once
#include <cstdint>

struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct tagTEXT;
typedef tagTEXT* HTEXT;

constexpr uint8_t IME_IDLE_CACHEPASS = 0x02;  // the text's first cache pass was made
constexpr uint8_t IME_IDLE_HISTORY = 0x04;    // the conversion history was learned
constexpr uint32_t IME_IDLE_BUDGET = 20;      // ms of one pass after real work
constexpr int IME_IDLE_MAXRESTORED = 1000;
constexpr int IME_IDLE_MAXLIGHT = 100;
constexpr uint32_t IMEF_NOIDLE = 1u << 20;    // the idle analysis is off

// One idle pass over the view's text.
void ime_idle_analysis(HVIEW v);
// Learns the conversion history into the text's word dictionary, once per text: at the
// first composition or idle pass, whichever comes first.
void ime_learn_history(HTEXT t);
// Follows the input-method settings that others read: the idle analysis (on unless
// IMEF_NOIDLE) and the host's kana-keyboard keys.
void ime_apply_options();
