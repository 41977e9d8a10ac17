#include "ime/imekana.h"

#include <algorithm>
#include <cstring>

#include "base/chr.h"
#include "edit/caret.h"
#include "edit/sel.h"
#include "frame/keytab.h"
#include "host/focus.h"
#include "host/winmsg.h"
#include "ime/comp.h"
#include "ime/ime.h"
#include "ime/imecmd.h"
#include "ime/roma.h"
#include "settings/prefs.h"
#include "text/linetab.h"
#include "text/text.h"
#include "text/textchr.h"
#include "text/textline.h"
#include "text/undo.h"
#include "view/dizaro.h"
#include "view/viewnotify.h"
#include "view/viewwnd.h"

namespace {

constexpr int kShift = 0x10, kControl = 0x11;
constexpr uint16_t kVoicedMark = 0x814A, kSemiMark = 0x814B;

// "ちこそしいはきくにまのりもみらせたすとかなひてさんつ", A to Z.
constexpr const char kLetters[] =
    "\x82\xBF\x82\xB1\x82\xBB\x82\xB5\x82\xA2\x82\xCD\x82\xAB\x82\xAD\x82\xC9\x82\xDC\x82\xCC\x82\xE8\x82\xE0"
    "\x82\xDD\x82\xE7\x82\xB9\x82\xBD\x82\xB7\x82\xC6\x82\xA9\x82\xC8\x82\xD0\x82\xC4\x82\xB3\x82\xF1\x82\xC2";
// "わぬふあうえおやゆよ" and with Shift "をぬふぁぅぇぉゃゅょ", 0 to 9.
constexpr const char kDigits[] =
    "\x82\xED\x82\xCA\x82\xD3\x82\xA0\x82\xA4\x82\xA6\x82\xA8\x82\xE2\x82\xE4\x82\xE6";
constexpr const char kShiftDigits[] =
    "\x82\xF0\x82\xCA\x82\xD3\x82\x9F\x82\xA3\x82\xA5\x82\xA7\x82\xE1\x82\xE3\x82\xE5";

struct KanaKey {
    uint16_t key, plain, shifted;
};
constexpr KanaKey kOthers[] = {
    {186, 0x82AF, 0x82AF},  // け
    {187, 0x82EA, 0x82EA},  // れ
    {188, 0x82CB, 0x8141},  // ね 、
    {189, 0x82D9, 0x82D9},  // ほ
    {190, 0x82E9, 0x8142},  // る 。
    {191, 0x82DF, 0x8145},  // め ・
    {192, 0x814A, 0x814A},  // ゛
    {219, 0x814B, 0x8175},  // ゜ 「
    {220, 0x815B, 0x815B},  // ー
    {221, 0x82DE, 0x8176},  // む 」
    {222, 0x82D6, 0x82D6},  // へ
    {226, 0x82EB, 0x82EB},  // ろ
};

uint16_t code_at(const char* s, int i) { return uint16_t(uint8_t(s[2 * i]) << 8 | uint8_t(s[2 * i + 1])); }

bool held(int vk) { return GetKeyState(vk) < 0; }

// The position after the character at pos.
int64_t next_pos(HTEXT t, int64_t pos) {
    if (pos >= text_len(t)) return pos + 1;
    const char* p = text_physptr(t, text_physpos(t, pos));
    int n = p ? text_chrlen(p) : 1;
    return pos + (n > 0 ? n : 1);
}

void put_code(char* out, uint16_t c) {
    out[0] = char(c >> 8);
    out[1] = char(c & 0xFF);
    out[2] = 0;
}

}  // namespace

uint16_t ime_kana_of_key(uint64_t key, int shift) {
    if (key >= 'A' && key <= 'Z') {
        if (shift && key == 'E') return 0x82A1;  // ぃ
        if (shift && key == 'Z') return 0x82C1;  // っ
        return code_at(kLetters, int(key - 'A'));
    }
    if (key >= '0' && key <= '9') return code_at(shift ? kShiftDigits : kDigits, int(key - '0'));
    for (const KanaKey& k : kOthers)
        if (k.key == key) return shift ? k.shifted : k.plain;
    return 0;
}

uint16_t ime_voiced_fold(uint16_t kana, uint16_t mark) {
    static const uint16_t kVoiceable[] = {
        0x82A9, 0x82AB, 0x82AD, 0x82AF, 0x82B1, 0x82B3, 0x82B5, 0x82B7, 0x82B9, 0x82BB,  // か to そ
        0x82BD, 0x82BF, 0x82C2, 0x82C4, 0x82C6, 0x82CD, 0x82D0, 0x82D3, 0x82D6, 0x82D9,  // た to ほ
        0x834A, 0x834C, 0x834E, 0x8350, 0x8352, 0x8354, 0x8356, 0x8358, 0x835A, 0x835C,  // カ to ソ
        0x835E, 0x8360, 0x8363, 0x8365, 0x8367, 0x836E, 0x8371, 0x8374, 0x8377, 0x837A,  // タ to ホ
    };
    static const uint16_t kHalfVoiceable[] = {0x82CD, 0x82D0, 0x82D3, 0x82D6, 0x82D9,
                                              0x836E, 0x8371, 0x8374, 0x8377, 0x837A};
    if (mark == kVoicedMark) {
        if (kana == 0x8345) return 0x8394;  // ウ ヴ
        for (uint16_t c : kVoiceable)
            if (c == kana) return uint16_t(c + 1);
    } else if (mark == kSemiMark) {
        for (uint16_t c : kHalfVoiceable)
            if (c == kana) return uint16_t(c + 2);
    }
    return 0;
}

int ime_kana_keyboard(HVIEW v, uint32_t msg, uint64_t key) {
    if (!v || !v->text || !(cfg_prefs.imef & IMEF_KANAKEYS) || msg != WM_KEYDOWN || held(kControl)) return 0;
    if (v->keys && v->keys->prefix[0]) return 0;
    const int shift = held(kShift) ? 1 : 0;
    uint16_t kana = ime_kana_of_key(key, shift);
    if (!kana) return 0;
    HTEXT t = v->text;
    view_keep_line(v, 1);
    ime_compose_update(v, IMECU_BEFORE);
    view_input_timer_start(v);
    caret_to_text(v);
    uint16_t put = kana;
    int64_t cur = text_getcur(t);
    if ((kana == kVoicedMark || kana == kSemiMark) && v->imecompstart >= 0 && cur >= v->imecompstart + 2) {
        int64_t bol = text_bol(t, cur);
        int64_t p = bol, prev = -1;
        while (p < cur) {
            prev = p;
            p = next_pos(t, p);
            if (p <= prev) break;
        }
        if (prev >= 0 && cur - prev == 2) {
            uint16_t before = uint16_t(text_chrcodeat(t, text_physpos(t, prev)));
            if (uint16_t folded = ime_voiced_fold(before, kana)) {
                text_setcur(t, prev);
                text_delete(t, 2);
                put = folded;
            }
        }
    }
    if (v->imekata && text_codeclass(t, put) == CK_HIRA) put = uint16_t(put + 0xA1 + (put + 0xA1 >= 0x837F ? 1 : 0));
    char s[3];
    put_code(s, put);
    int64_t at = text_getcur(t);
    text_insert(t, s, TI_BYTES | 2u);
    text_setcur(t, at + 2);
    caret_sync(v);
    ime_compose_update(v, IMECU_KANA);
    view_keep_line(v, 0);
    uint32_t c = ime_key_char(uint32_t(key), shift);
    if (c) {
        char k[2] = {char(c), 0};
        if (!ime_kanakeys) ime_kanakeys = text_new();
        if (!ime_typed) ime_typed = text_new();
        for (HTEXT h : {ime_kanakeys, ime_typed})
            if (h) {
                text_gotoend(h);
                text_insert(h, k, 0);
            }
    }
    return 1;
}

int ime_key_hook(HVIEW v, uint32_t msg, uint64_t key) {
    if (!v || msg != WM_KEYDOWN) return 0;
    if (key == VK_CONVERT) {
        // Off, the key switches the input method on through the key map; a selection is
        // reconverted then too.
        if (!v->imemode && !(cfg_prefs.imef & IMEF_RECONVOFF) && !(v->selmode && sel_nonempty(v))) return 0;
        ime_reconvert_here(v);
        return 1;
    }
    if (key == VK_KANAMODE) {
        if (!v->imemode) return 0;
        v->imekata = held(kShift) ? 1 : 0;
        return 1;
    }
    return 0;
}

void ime_reconvert_here(HVIEW v) {
    if (!v || !v->text) return;
    HTEXT t = v->text;
    int64_t first, last;
    if (v->selmode && sel_nonempty(v)) {
        first = sel_start(v);
        last = std::min(sel_end(v), text_eolpos(t, first));
        sel_begin(v, 0);
    } else {
        first = caret_offset(v);
        if (first < 0) return;
        LINEREC* r = nullptr;
        if (WORDSEG* g = ime_segment_at(t, first, &r); g && r) {
            first = r->start + g->offset;
            last = first + g->len;
        } else {
            last = std::min(next_pos(t, first), text_len(t));
        }
    }
    ime_reconvert_range(v, first, last);
}

void ime_reconvert_range(HVIEW v, int64_t first, int64_t last) {
    if (!v || !v->text || first < 0 || first >= last) return;
    HTEXT t = v->text;
    if (next_pos(t, first) >= last) {
        uint32_t c = text_chrcodeat(t, text_physpos(t, first));
        if (c < 32 || text_isnlat(t, text_physpos(t, first))) return;
    }
    if (last - first > 0xFFFF) last = first + 0xFFFF;
    v->imereconv = 1;
    v->imecompstart = first;
    v->imecomplen = uint16_t(last - first);
    text_setcur(t, first);
    caret_sync(v);
    if (!v->imemode) v->imemode = 1;
    ime_comp_prepare(v);
    // Composing before the analysis: only a composition's range becomes converted segments.
    v->imestate = 1;
    ime_reanalyse_caret_para(v);
    v->imestage = 1;
    ime_redraw_caret_para(v);
    undo_group(t, 0);
    ime_convert(v, 0);
}
