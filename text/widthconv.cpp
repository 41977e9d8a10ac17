#include "text/widthconv.h"

#include "base/chr.h"
#include "text/recfield.h"
#include "text/text.h"
#include "text/textchr.h"
#include "text/textline.h"

namespace {

// Full-width forms of ASCII 0x21 to 0x7E that are neither digits nor letters, by byte - 0x21.
const uint16_t kWideSym[] = {
    0x8149, 0x8168, 0x8194, 0x8190, 0x8193, 0x8195, 0x8166, 0x8169, 0x816A, 0x8196, 0x817B, 0x8143,
    0x817C, 0x8144, 0x815E,  // ! " # $ % & ' ( ) * + , - . /
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // digits
    0x8146, 0x8147, 0x8183, 0x8181, 0x8184, 0x8148, 0x8197,  // : ; < = > ? @
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0x816D, 0x818F, 0x816E, 0x814F, 0x8151, 0x8165,  // [ \ ] ^ _ `
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0x816F, 0x8162, 0x8170, 0x8160,  // { | } ~
};
static_assert(sizeof(kWideSym) / sizeof(kWideSym[0]) == 0x7E - 0x21 + 1);

int32_t table_code(int k) { return chr_fullwidth_table[2 * k] << 8 | chr_fullwidth_table[2 * k + 1]; }

}  // namespace

int32_t chr_to_zenkaku(uint8_t a, uint8_t b) {
    if (a >= 0x20 && a <= 0x7F) {
        if (a == 0x20 || a == 0x7F) return 0x8140;
        if (a >= '0' && a <= '9') return 0x824F + (a - '0');
        if (a >= 'A' && a <= 'Z') return 0x8260 + (a - 'A');
        if (a >= 'a' && a <= 'z') return 0x8281 + (a - 'a');
        return kWideSym[a - 0x21];
    }
    if (a < 0xA0 || a > 0xDF) return 0;
    // The table holds the plain forms by byte - 0xA0, then the voiced ｶ to ﾄ, the semi-voiced
    // ﾊ to ﾎ, the voiced ﾊ to ﾎ and ヴ.
    // Only a mark that folds negates: one after a kana that takes none stays a character of its own.
    const int32_t code = table_code(a - 0xA0);
    if (b == 0xDE) {
        if (a >= 0xB6 && a <= 0xC4) return -table_code(64 + a - 0xB6);
        if (a >= 0xCA && a <= 0xCE) return -table_code(84 + a - 0xCA);
        if (a == 0xB3) return -table_code(89);
    }
    if (b == 0xDF && a >= 0xCA && a <= 0xCE) return -table_code(79 + a - 0xCA);
    return code;
}

namespace {

struct Modes {
    int letters, digits, punct, blank, kata, hira;
    bool bycode;
};

Modes modes_of(HTEXT options, uint32_t code) {
    if (code) {
        return {int(code & 0xF), int(code >> 4 & 0xF), int(code >> 8 & 0xF), int(code >> 12 & 0xF), 0, 0, true};
    }
    auto get = [&](uint32_t key) { return options ? int(rec_getint(options, key)) : 0; };
    return {get(WCV_LETTERS), get(WCV_DIGITS), get(WCV_PUNCT), get(WCV_BLANK), get(WCV_KATAKANA), get(WCV_HIRAGANA), false};
}

// The half-width form of a double-byte code as chr_tohalfwidth gives it: a kana with its mark
// has the kana in the low byte and the mark in the high one; 0 for none.
uint16_t half_of(uint32_t code) {
    if (code < 0x100 || code > 0xFFFF) return 0;
    const char b[3] = {char(code >> 8), char(code & 0xFF), 0};
    return chr_tohalfwidth(b);
}

bool ascii_digit(uint32_t c) { return c < 0x80 && (chr_class[c] & CHR_DIGIT); }
bool ascii_letter(uint32_t c) { return c < 0x80 && (chr_class[c] & CHR_ALPHA); }

// Full-width katakana to hiragana: the row moves down by 161, by one more above ミ (the
// katakana row skips 0x7F). ヴ, ヵ and ヶ have no hiragana in the code and stay.
uint32_t kata_to_hira(uint32_t c) {
    if (c < 0x8340 || c > 0x8393) return c;
    return c - 161 - (c > 0x837F ? 1 : 0);
}

uint32_t hira_to_kata(uint32_t c) {
    if (c >= 0x829F && c <= 0x82DD) return c + 161;
    if (c >= 0x82DE && c <= 0x82F1) return c + 162;
    return c;
}

// The marks of the after-digit rule: a full stop or slash after a number stays with it.
uint32_t after_digit_mark(uint32_t c) {
    switch (c) {
    case 0x8142: case 0x8144: return '.';  // 。 ．
    case 0x8145: case 0x815E: return '/';  // ・ ／
    case 0x815B: return '-';               // ー
    case 0x817B: return '+';               // ＋
    case 0x8181: return '=';               // ＝
    case 0x8196: return '*';               // ＊
    default: return 0;
    }
}

bool narrow_mark(uint32_t c) {
    return c == 0x8141 || c == 0x8142 || c == 0x8143 || c == 0x8144 || c == 0x8145 || c == 0x8175 || c == 0x8176;
}

// Replaces the character at the cursor by the bytes of one or two codes (a kana and its mark)
// and steps past them; n extra bytes after the character go too (a folded mark).
void put(HTEXT t, uint32_t code, int64_t extra = 0) {
    text_delchar(t);
    for (int64_t i = 0; i < extra; i++) text_delchar(t);
    if (code > 0xFF && code <= 0xFFFF && (code & 0xFF) >= 0xA0 && (code >> 8) >= 0xDE && (code >> 8) <= 0xDF) {
        // A half-width kana with its mark, as half_of packs it.
        text_addchar(t, code & 0xFF);
        text_addchar(t, code >> 8);
        return;
    }
    text_addchar(t, code);
}

}  // namespace

HTEXT text_convert_width(HTEXT t, HTEXT options, uint32_t code) {
    if (!t) return nullptr;
    const Modes m = modes_of(options, code);
    text_rewind(t);
    uint32_t prev = 0;   // the character before the cursor, as converted
    bool run = false;    // inside a run of full-width characters after a digit
    while (!text_iseof(t)) {
        const int64_t at = text_getcur(t);
        const uint32_t c = text_curchr(t);
        const int n = text_chrlenat(t, int64_t(t->cur));
        if (!c || n <= 0) {
            // A byte that starts no character: left as it is.
            text_skip(t, n > 0 ? n : 1);
            if (text_getcur(t) == at) break;
            prev = 0;
            run = false;
            continue;
        }
        uint32_t out = c;       // the code written, c when unchanged
        int64_t fold = 0;       // a following mark folded in
        uint32_t cls = text_codeclass(t, c);
        bool done = false;

        // Iteration marks.
        if (m.hira == 2 && (c == 0x8154 || c == 0x8155)) out = c - 2, done = true;       // ゝゞ → ヽヾ
        else if (m.kata == 3 && (c == 0x8152 || c == 0x8153)) out = c + 2, done = true;  // ヽヾ → ゝゞ

        // After a digit a mark joins the number, and a full-width run starting there narrows.
        if (!done && m.bycode && m.digits == 1) {
            if (ascii_digit(prev)) {
                if (uint32_t a = after_digit_mark(c)) out = a, done = true, run = true;
            }
            if (!done && (ascii_digit(prev) || run) && (cls == CK_ZALNUM || cls == CK_ZSYM)) {
                uint16_t h = half_of(c);
                if (h && h < 0x80) out = h, done = true, run = true;
            }
        }
        if (!done) run = false;

        if (!done) {
            if (c == '$' || c == '_' || (c >= 0xA1 && c <= 0xA5)) cls = CK_SYMBOL;
            else if (narrow_mark(c)) cls = m.punct == 3 ? CK_ZSYM : CK_NONE;
            switch (cls) {
            case CK_ZSYM:
                if (m.punct == 1 || m.punct == 3) {
                    if (uint16_t h = half_of(c); h && h < 0x100) out = h;
                }
                break;
            case CK_ALNUM:
                if ((m.letters == 2 && ascii_letter(c)) || (m.digits == 2 && ascii_digit(c))) out = uint32_t(chr_to_zenkaku(uint8_t(c), 0));
                break;
            case CK_SYMBOL:
                if (m.punct == 2 && c != 0x7F) {
                    if (int32_t z = chr_to_zenkaku(uint8_t(c), 0); z > 0) out = uint32_t(z);
                }
                break;
            case CK_ZALNUM: {
                uint16_t h = half_of(c);
                if ((m.letters == 1 && ascii_letter(h)) || (m.digits == 1 && ascii_digit(h))) out = h;
                break;
            }
            case CK_HIRA:
                if (m.hira == 1) {
                    if (uint16_t h = half_of(c)) out = h;
                } else if (m.hira == 2) {
                    out = hira_to_kata(c);
                }
                break;
            case CK_KATA:
                if (m.kata == 1) {
                    if (uint16_t h = half_of(c)) out = h;
                } else if (m.kata == 3) {
                    out = kata_to_hira(c);
                }
                break;
            case CK_KANA:
                if (m.kata == 2 || m.kata == 3) {
                    const int64_t len = text_len(t);
                    const uint8_t mark = at + 1 < len ? uint8_t(text_chrcodeat(t, text_physpos(t, at + 1))) : 0;
                    const int32_t plain = chr_to_zenkaku(uint8_t(c), 0);
                    const int32_t with = (mark == 0xDE || mark == 0xDF) ? chr_to_zenkaku(uint8_t(c), mark) : plain;
                    // A mark the kana does not take stays a character of its own.
                    if (with < 0 && -with != plain) out = uint32_t(-with), fold = 1;
                    else if (plain > 0) out = uint32_t(plain);
                    if (m.kata == 3) out = kata_to_hira(out);
                }
                break;
            default:
                if (m.blank == 1 && c == 0x8140) out = ' ';
                else if (m.blank == 2 && c == ' ') out = 0x8140;
                break;
            }
        }
        if (out != c || fold) {
            put(t, out, fold);
        } else {
            text_skip(t, n);
        }
        // The after-digit rule reads the last byte written.
        prev = out > 0xFF && out <= 0xFFFF && (out >> 8) >= 0xDE && (out >> 8) <= 0xDF && (out & 0xFF) >= 0xA0 ? (out >> 8) : out;
    }
    return t;
}

int text_is_whole_line(HTEXT t, int64_t start, int64_t end) {
    if (!t || start < 0 || end <= start || end > text_len(t)) return 0;
    if (text_bol(t, start) != start) return 0;
    return text_nextlinelog(t, start) == end && text_nlbefore(t, end) ? 1 : 0;
}

void text_conv_input(HTEXT work, void*, uint16_t word) {
    if (work && word) text_convert_width(work, nullptr, word);
}
