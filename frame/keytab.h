// Key names and key-sequence tables.
//
// A key table is a work text with a line table whose lines are a key specification, a TAB
// and a command text; lines starting with "//" are comments. A specification is one or two
// strokes written without a separator. A first stroke is the marks "+" Shift, "^" Control,
// "%" Option, "#" Command, each at most once and in that order, then "{" name "}" for a
// named key or one byte (an upper-case letter, a digit, punctuation; a control character
// as the byte 64 above it). A second stroke is an optional "^" and "{Esc}", "{Left}",
// "{Up}", "{Right}", "{Down}" or one byte. Specifications compare with ASCII letters folded.
//
// Lookups keep a pending prefix between key messages, so that the second stroke completes
// what the first one began; a third stroke is never reached.
#pragma once
#include <cstddef>
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagWND;
typedef tagWND* HWND;

constexpr int KEYPREFIX_MAX = 80;

struct KEYSTATE {
    HTEXT table;                     // the key table; owned
    char prefix[KEYPREFIX_MAX + 1];  // the pending first stroke; empty when none
};

// Flags of id_keyevent, id_keyfire and id_keyrun.
enum : uint32_t {
    KEY_QUERY = 0x4,       // find and return the command identifier without sending it
    KEY_NOSWALLOW = 0x8,   // leave the following character message alone
    KEY_ANYCHAR = 0x100,   // id_keyevent: a WM_CHAR of any printable character is looked up
};

// What the view's run-command operation is asked with (WM_VIEWOP).
constexpr uint32_t KEY_VIEWOP_RUNCMD = 5651084;
// The window option that drops the window's next WM_CHAR.
constexpr uint32_t KEY_SWALLOW_OPTION = 150390;
// The input method's toggle command, annotated with its setting when no key is bound.
constexpr uint32_t KEY_CMD_IMETOGGLE = 34724201;

// ---- Named keys ----

struct KEYNAME {
    const char* name;
    uint8_t code;  // the system's virtual-key code
};
// In table order; a code is named by its first entry (166 is F7, never BackWard).
extern const KEYNAME id_keyname_table[];
extern const int id_keyname_count;
// Index in the table of a name (ASCII case ignored, n bytes), or -1.
int id_keyname_find(const char* name, size_t n);
// Index of the first entry with the code, or -1.
int id_keyname_ofcode(int code);

// ---- Parsed specifications ----

enum : uint8_t { KM_SHIFT = 1, KM_CONTROL = 2, KM_OPTION = 4, KM_COMMAND = 8 };

struct KEYSTROKE {
    uint8_t mods;   // KM_ bits
    int8_t named;   // index in id_keyname_table, or -1 for a single byte
    uint8_t key;    // the byte, or the named key's code
};
struct KEYSPEC {
    int32_t count;  // 1 or 2
    KEYSTROKE stroke[2];
};
constexpr int KEYSPEC_MAXLEN = 24;  // longest printed form with its NUL

// Reads a specification ending at NUL, TAB, CR, LF or a space. The bytes read, or 0 when
// it is none: an unknown name or an unclosed brace, a byte that is no key (a blank, a
// control character, a double-byte lead), a second stroke with a name other than the five,
// a third stroke, nothing at all. Marks are read greedily in their order; a mark byte out
// of order, repeated or standing last is the key itself ("^^" is Control and "^", "+" the
// plus key). "$" is read as Option, as the display form does; letters fold to upper case.
int id_keyspec_parse(const char* s, KEYSPEC* out);
// The canonical form into buf (KEYSPEC_MAXLEN bytes); its length, 0 for a bad record.
int id_keyspec_print(const KEYSPEC* ks, char* buf);

// ---- States and lookups ----

KEYSTATE* id_keystate_new();
void id_keystate_free(KEYSTATE* st);

// Turns a key message (WM_KEYDOWN, WM_SYSKEYDOWN, WM_CHAR) into a stroke from the key and
// the modifiers held, looks it up and fires its command, swallowing the character that
// follows a key-down unless KEY_NOSWALLOW; a stroke that only begins bindings becomes the
// pending prefix. While a prefix is pending every key message is consumed and the next one
// that gives a key completes the lookup and clears the prefix. With KEY_QUERY the result is
// the command identifier, otherwise 1 when the message was consumed; 0 when not bound.
uint32_t id_keyevent(KEYSTATE* st, HWND w, uint32_t msg, uint64_t wparam, uint32_t flags);
// Exact mode: the line number of the binding, 0 when none. Prefix mode: 1 when some line
// begins with the specification. The first line longer than the specification that starts
// with it decides.
int64_t id_keyfind(HTEXT table, const char* spec, int prefixmode);
// The command identifier of the line (0 when none); sent to the window as the view's
// run-command operation unless KEY_QUERY.
uint32_t id_keyfire(HTEXT table, int64_t line, HWND w, uint32_t flags);
// 0 when not bound; else with KEY_QUERY the command identifier, otherwise 1 after firing.
uint32_t id_keyrun(KEYSTATE* st, HWND w, const char* spec, uint32_t flags);
// Sets (at most KEYPREFIX_MAX bytes) or, for null, clears the pending prefix.
void id_keyprefix(KEYSTATE* st, HWND w, const char* spec);
// The window's next WM_CHAR is dropped by the dispatcher; 1.
int id_keyswallow(HWND w);
// 1 with the table's cursor at the start of the binding line of the command, else 0.
int id_keyofcmd(HTEXT table, uint32_t id);
int id_keyofcmd2(KEYSTATE* st, uint32_t id);

// ---- Display ----

// Appends the display form of the specification at the text's cursor; the bytes appended.
int64_t id_keyspec_format(HTEXT t, const char* spec);  // macro 702
// Writes the bound key of each command line of the list into its second field (mode bit
// 0x1: its third field), after a BEL; the list is rewound.
void id_keylist_annotate(HTEXT list, HTEXT table, int mode);  // macro 437
void id_keylist_append(HTEXT list, KEYSTATE* st, int mode);

// ---- Key codes ----

// The character of the row whose key code equals the code, or 0.
int id_vkpunct(const char* row, int code);
// The character of a punctuation or digit key (keypad keys with the flag), or 0.
int id_vkchar(int code, int keypad);
// New text: "A" to "Z", "0" to "9", both punctuation rows and every "{" name "}", one a
// line, rewound.
HTEXT id_keynames();
