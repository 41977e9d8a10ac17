// The colour-rule set of a view: whether the view is coloured at all, which set applies
// (the view's or its text type's choice, or a built-in set by extension), building and
// dropping its compiled rules, the rule lists of Markdown code blocks, and the rules of a
// view in print layout built from its display settings.
//
// A view's rules live from syn_build_rules (or syn_load_set) until the next syn_reset,
// which every rebuild starts with; a rebuild also clears every row's colouring state, so
// colouring starts again at the top.
#pragma once
#include <cstdint>

#include <vector>

#include "text/rec.h"
#include "markup/mdroads.h"

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct COLORRULE;

// One code-block list: a 104-byte record of the view's code-block text.
struct SYNFENCE {
    char name[80];  // "." and the language's identifier name, NUL-terminated
    RECID id;       // the set's record ID
    COLORRULE* rules;
};
static_assert(sizeof(SYNFENCE) == 104, "code-block records are 104 bytes");

// The fenced blocks of the view's text as last scanned, and the text state they were scanned at.
struct SYNFENCEMAP {
    HTEXT text;
    int32_t modcount;
    int64_t len;
    std::vector<MDFENCEBLOCK> blocks;
};

// The record ID that stands for "chosen by extension": {0, 0, 328, 74607}.
RECID* syn_auto_id(RECID* out);

// 1 when the view is coloured (image, hex and list-source views never are).
int syn_applies(HVIEW v);
// The record ID of the set to use for the view, or for a file extension (".c") when given;
// out is returned.
RECID* syn_rule_set_id(HVIEW v, RECID* out, const char* ext);
// The language id the extension table gives an extension identifier, or -1 when the table
// does not name it.
int64_t syn_ext_language(uint32_t extid);
// Rebuilds the view's rules from scratch.
void syn_build_rules(HVIEW v);
// Tests: the calls of syn_build_rules for the view since the last syn_build_rules_clear.
int syn_build_rules_count(HVIEW v);
void syn_build_rules_clear();
// Drops the view's rules and rule-set record; with an ID compiles that record of the
// colouring set bound to the view (the standard record when it is missing). A set without
// a body writes "色分け設定が読み込めません" to the trace.
void syn_load_set(HVIEW v, const RECID* id);
// Makes the set the view's set (recorded as its choice unless the view fixes its styles).
void syn_set_color_set(HVIEW v, const RECID* id);
// The view command that edits (or, direct, only picks) the view's set through the
// settings dialogs; 1 when the set changed.
int syn_choose_set(HVIEW v, int direct);
// A copy (text_free it) of the settings record of the view's current set; null when none.
// Macro function 704.
HTEXT syn_view_set_record(HVIEW v);
HTEXT view_style_record(HVIEW v);  // its macro name
// Drops every compiled rule and colouring state of the view.
void syn_reset(HVIEW v);
// Colouring starts again from the top: every built row loses its runs and states.
void syn_clear_line_states(HVIEW v);
// The rule list in force for the line at the physical line start (also made the current
// list when the view has per-line lists); null when the view has no rules.
COLORRULE* syn_line_rules(HVIEW v, int64_t linestart);
// The compiled list of a code-block language (".c"), compiled on first use; null when the
// language's set yields no rules.
COLORRULE* syn_fence_rules(HVIEW v, const char* name);
