// Settings item definitions: the property item lines of one settings kind, cut out of the
// settings definitions ("cfgqk10.txt"), and the searches over such texts.
//
// The definitions are an outline text: a heading is a line of one or more "." and a
// title (the dots are its level); a level-1 heading whose title packs to a settings kind
// opens that kind's section. Other lines are item lines, TAB-separated: type word, item
// key (the name of a packed identifier), label, then options ("list:", "bit:", "ref:",
// ...). Lines that begin with "#", "/" or a TAB are comments. A heading title that begins
// with "[n]" repeats its block n times (see cfg_item_defs_of).
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;

// New text of the item lines of a kind from the cached, patched definitions; empty when
// the kind has no section. For the environment kind with CFG_PF_NOENVITEMS, the items
// 1399218966 and 8512 (with the two lines after it) are left out.
HTEXT cfg_item_defs(uint32_t kind);
// The same over a given definitions text (whose cursor it moves), without the
// environment rule. A repeated block is written once per repeat: its heading numbered
// (the number in place of "[]", else appended), the item keys and "ref:" names of the
// second and later copies advanced by the repeat number minus 1.
HTEXT cfg_item_defs_of(HTEXT defs, uint32_t kind);
// Drops the cached definitions (the next cfg_item_defs loads them again).
void cfg_defs_release();

// Searches over a definitions text: each rewinds it first (but cfg_item_find_next) and
// leaves the cursor at the start of the line found, or at the end. 1 when found; 0 for a
// null text or a zero identifier.
// A line that begins with an ASCII letter and whose field 2 packs to id.
int cfg_item_find(HTEXT t, uint32_t id);
// A line that begins with a letter or digit, whose field 2 packs to id and that has a
// "bit:" field whose number is bit.
int cfg_item_find_bit(HTEXT t, uint32_t id, int bit);
// A line that does not begin with "/" and whose field 2 packs to id.
int cfg_item_find_any(HTEXT t, uint32_t id);
// cfg_item_find over the lines that begin at or after the cursor.
int cfg_item_find_next(HTEXT t, uint32_t id);
// The packed identifier of the title of the heading line at the cursor; 0 for no heading.
uint32_t cfg_heading_id(HTEXT t);

// New document text holding the API list of the identifier ("qk://windows.api" for
// 30146, "qk://windowsx.api" for 1085280, "qk://commctrl.api" for 166548, else the
// lower-case name + ".api"); null when missing, which the trace reports once per list.
HTEXT cfg_load_api_files(uint32_t id);
// Forgets which missing lists were reported.
void cfg_api_missing_release();

struct RECID;
// The item number of a record identifier of the settings store's fixed-item form, else 0.
uint32_t cfg_recid_item(const RECID* id);
