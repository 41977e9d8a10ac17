// What the editor asks of the built-in input method: the view's keys and messages of a
// composition, its timers and idle analysis, the commands that end or restore a composition, the
// dictionaries' upkeep and the readings of analysed words. The input method sets these once at
// start-up (app/roads.cpp), before a second thread exists; the editor names none of its
// functions. Unset, each gets the answer beside it: that of an editor without an input method.
// The word segments of a paragraph come through the text core's roads (para_analysis,
// segment_at) and a text is let go through its ime_detach road.
#pragma once
#include <cstdint>

// text_road and text_road_or call a road or give its unset answer.
#include "text/roads.h"

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct LINEREC;
struct LINEANA;
struct WORDSEG;

// Sent to the view's window to register a word: wParam the dictionary text, lParam the word
// (a text). Non-zero when the dictionary text is to be saved.
constexpr uint32_t IME_WM_REGISTER = 4978;

// Commands of the input method (packed names). WM_ASYNCNOTIFY with IMECMD_TOGGLE carries
// IMECMD_UNDO (a commit undone: the reading back) or IMECMD_REDO (a cancel while converting).
enum : uint32_t {
    IMECMD_BS = 91,                // BS
    IMECMD_DELETE = 250829861,     // DELETE
    IMECMD_ESC = 7167,             // ESC: cancel
    IMECMD_LFF = 15774,            // LFF: back to the keys as typed
    IMECMD_ENTER = 9077382,        // ENTER: commit
    IMECMD_CONVERT = 15729682,     // IMECV
    IMECMD_HIRA = 385561,
    IMECMD_KANA = 515017,          // half-width katakana
    IMECMD_KATA = 515233,
    IMECMD_ALPHA = 2260513,
    IMECMD_LEFT = 566588,
    IMECMD_RIGHT = 30662372,
    IMECMD_LEFTS = 20397187,       // segment end one character left
    IMECMD_RIGHTS = 1103845411,    // one character right
    IMECMD_LEFTA = 20397169,       // segment back to its reading
    IMECMD_RIGHTA = 1103845393,
    IMECMD_RUBY = 867121,
    IMECMD_INRUBY = 568577329,     // commit with ruby
    IMECMD_OKURI = 25735329,
    IMECMD_UNDO = 998079,
    IMECMD_REDO = 846447,
    IMECMD_CFGIME = 191814953,     // the one key-table command that acts without a composition
    IMECMD_POST = 766640,
    IMECMD_TOGGLE = 29078825,      // QKIME: the view property and the commit event
};

// Flags of compose_update.
enum : uint32_t {
    IMECU_AFTER = 0,   // after typed input was inserted
    IMECU_BEFORE = 1,  // before it
    IMECU_FINISH = 2,  // finish the composition before a conversion
    IMECU_KANA = 4,    // after a kana key
};

// Record kinds and flags of a paragraph's markup table (LINEANA::marks).
enum : uint8_t {
    MARK_KIND_RUBY = 2,      // offset/len the base, reading/wordlen the ruby text
    MARK_KIND_EMPHASIS = 5,  // one character at offset; bytes 6-9 the mark identifier
};
enum : uint16_t {
    MARK_RUBY = 0x20,         // a ruby
    MARK_RUBY_LINK = 0x4000,  // a ruby whose text begins with a backquote
};

struct IMEROADS {
    // ---- The view's keys and messages ----
    // A key down seen first (the kana-keyboard and reconversion keys): 1 when it took it. (0)
    int (*key_hook)(HVIEW v, uint32_t msg, uint64_t key);
    // A key or character while the view composes or its input method is on: 1 when taken. (0)
    int (*kana_key_input)(HVIEW v, uint32_t msg, uint64_t key);
    // The answer to IME_WM_REGISTER. (0: nothing to save)
    int64_t (*register_dialog)(HVIEW v, HTEXT dic, HTEXT word);
    // The last commit's reading typed again; converted segments back to their readings. (0)
    int (*reinput_last)(HVIEW v);
    int (*back_to_reading)(HVIEW v);

    // ---- Timers and idle work ----
    // 1 while the candidate window is open. (0)
    int (*candwin_open)();
    // The view's idle analysis pass. (nothing)
    void (*idle_analysis)(HVIEW v);
    // A held key posted again. (nothing)
    void (*repost_key)(HVIEW v);
    // The caret's paragraph analysed and its words learned. (nothing)
    void (*learn_caret_para)(HVIEW v);

    // ---- Commands and typing ----
    // Before a view command or key: the composition ends unless the command keeps it. (nothing)
    void (*on_command)(HVIEW v, uint32_t command);
    // A command in the converting or composing state: 1 when handled. (0)
    int (*command)(HVIEW v, uint32_t id);
    // The composition back to the keys as typed: 1 when it was. (0)
    int (*restore_typed)(HVIEW v);
    // A caret placed outside the composition commits it. (0)
    int (*leave_check)(HVIEW v);
    // The composition kept in step with typing (IMECU_ flags). (0)
    int (*compose_update)(HVIEW v, uint32_t flags);
    // After a save or command: whether a composition was committed, and whether that commit
    // was undone. (0, 0)
    int (*after_commit)(HVIEW v);
    int (*commit_undone)(HVIEW v);
    // The name of a symbol character's code, or null. (null)
    const char* (*symbol_name)(uint32_t code);
    // The smart input popup closed (at once with immediately 1): 0 when none was open. (0)
    int (*popup_close)(int immediately);

    // ---- Readings and kana ----
    // Romaji at p converted to kana into out; where the conversion stopped. (p: nothing)
    const char* (*romaji_convert)(HTEXT out, const char* p, int64_t len, int pending);
    // Half-width katakana widened into out; the bytes written. (0)
    int64_t (*widen_kana)(HTEXT out, const char* s, int64_t len, uint32_t flags);
    // The reading of an analysed segment into out in the mode (IMECMD_HIRA). (0: none)
    int64_t (*reading_text)(HTEXT out, LINEANA* a, const WORDSEG* seg, uint32_t mode);
    // A word with its reading written as ruby into out. (the word as it stands)
    void (*ruby_notation)(HTEXT out, const char* word, int64_t wordlen, const char* reading, int64_t readlen,
                          HTEXT text, int64_t parastart, int64_t wordstart);
    // The line record of paragraph para (from 1) with its markup table built, or null. (null)
    LINEREC* (*para_markup)(HTEXT t, int64_t para);

    // ---- Dictionaries, caches and settings ----
    // The input method's lock made (start-up). (nothing)
    void (*module_init)();
    // The dictionaries read ahead, and read again after a change. (nothing)
    void (*dic_preload)();
    void (*dic_refresh)();
    // The text's dictionary chain is built again. (nothing)
    void (*dic_chain_reset)(HTEXT t);
    // The changed word caches and user dictionaries saved; one text's word cache. (nothing, 0)
    void (*save_changed)();
    int (*wcache_save)(HTEXT t);
    // The input method's options taken from the settings. (nothing)
    void (*apply_options)();
    // The compiled romaji rules forgotten. (nothing)
    void (*roma_rules_free)();
    // The caret paragraph's analysis shown (a debugging command). (nothing)
    void (*dump_para)(HVIEW v);
};
extern IMEROADS ime_roads;
