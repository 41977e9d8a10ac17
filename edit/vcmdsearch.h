// The view commands that search, filter and highlight, step between headings, act in outline
// panes and heading lists, narrow the text to a section, rebuild ruby and tags, add lines to a
// history and open the web search dialogs. The search engine, the outline pane and the overview
// are the search module's; these entries choose which of their operations runs, and with what.
#pragma once
#include <cstdint>

#include "ui/framerec.h"  // the jump targets

struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct tagTEXT;
typedef tagTEXT* HTEXT;

// Command ids these entries name.
enum : uint32_t {
    VCMD_SEARCH = 1157325524,
    VCMD_SEARCH_AGAIN = 1157325530,
    VCMD_SCHNXT = 1154288468,
    VCMD_SCHPRE = 1154290829,
    VCMD_SCHTOP = 32063307,
    VCMD_SCHREF = 1154292954,
    VCMD_HILITE = 207177380,
    VCMD_JUMPMODE = 969472322,
    VCMD_PANE_SEARCH = 32063592,    // toggles the outline pane's search string
    VCMD_PANE_SEARCH_ON = 1154289340,
    VCMD_FILTEX = 378499596,
    VCMD_FILTES = 378499591,
    VCMD_ESC = 7167,
    VCMD_HEAD_PREV = 13676164,
    VCMD_HEAD_NEXT = 492319819,
    VCMD_HEAD_NEXT2 = 492320138,
    VCMD_HEAD_PREV2 = 492341923,
    VCMD_NARROW_SECTION = 970004344,
    VCMD_OUTLINE_DIALOG = 640561512,
    VCMD_RELAYOUT_FROM_CARET = 257888496,
    VCMD_SYMBOLS = 1191457416,
    VCMD_LINE_TO_HISTORY = 2447305,
    VCMD_DELRBY = 250846081,
    VCMD_DELTAGS = 250849303,
    VCMD_ADD_READINGS = 67394689,
    VCMD_WEB_SEARCH = 1154299430,
    VCMD_TEXT_BROWSE = 151886210,
    VCMD_RUBY = 867121,
    VCMD_MD_BLOCK = 207206300,
    VCMD_TAG_NEXT = 788272148,
    VCMD_TAG_PREV = 788274509,
};

// Program preferences of these entries (tests set them directly).
struct VCMDSEARCHOPTS {
    uint8_t headjump;  // the jump-mode cycle goes to headings first
    uint8_t lists;     // find next and previous also start the all-matches list
    uint8_t weboff;    // the web commands do nothing
};
extern VCMDSEARCHOPTS vcmd_search_opts;
void vcmd_search_opts_load();

// Runs the entry of the id; 1 when the id is one of these (id may become 0 when it did nothing
// a command counts), else 0.
int vcmd_search_command(HVIEW v, uint32_t& id);

// The frame's jump target of the view (0 without a frame record) and its setter; 1 when set.
uint32_t vcmd_jump_mode(HVIEW v);
int vcmd_set_jump_mode(HVIEW v, uint32_t mode);

// The selection (or, without one, the shown part of the text) rebuilt without inline tags:
// all of them (VCMD_DELTAGS) or the ruby only (VCMD_DELRBY). A new text, null when the view has
// no text or its text no tag style.
HTEXT vcmd_strip_tags(HVIEW v, uint32_t id);

// The last search_find call of find next, previous and from the top: its flags and options.
void vcmd_search_last_find(uint32_t* flags, uint32_t* options);
