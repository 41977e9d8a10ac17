// Kana-keyboard input (the JIS kana layout, with the voiced marks folded into the kana before
// them), the convert and katakana/hiragana keys, and the reconversion of committed text.
#pragma once
#include <cstdint>

struct tagDIZARO;
typedef tagDIZARO* HVIEW;

constexpr uint32_t IMEF_KANAKEYS = 1u << 0;   // kana-keyboard input
constexpr uint32_t IMEF_RECONVOFF = 1u << 1;  // the convert key reconverts with the input method off
constexpr uint64_t VK_CONVERT = 28;
constexpr uint64_t VK_KANAMODE = 242;          // katakana/hiragana
constexpr uint32_t IMECMD_RECONVERT = 30478505;

// The kana of the key in the JIS layout with or without Shift (a two-byte code), or 0.
uint16_t ime_kana_of_key(uint64_t key, int shift);
// The kana before a typed voiced (゛) or semi-voiced (゜) mark combined with it, or 0.
uint16_t ime_voiced_fold(uint16_t kana, uint16_t mark);
// The kana branch of the key layer: with kana-keyboard input on, a key of the layout typed as
// kana into the composition; 1 when consumed.
int ime_kana_keyboard(HVIEW v, uint32_t msg, uint64_t key);
// The convert key (reconversion) and the katakana/hiragana key; 1 when handled.
int ime_key_hook(HVIEW v, uint32_t msg, uint64_t key);
// Reconverts the selection (up to its first line's end) or the word at the caret.
void ime_reconvert_here(HVIEW v);
// Makes [first, last) a composition in the converting state and shows its candidates.
void ime_reconvert_range(HVIEW v, int64_t first, int64_t last);
