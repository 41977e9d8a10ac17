// What the view window answers about a view's kind, by its kind, role and form fields. These
// stand in for the view window's own predicates until the window exists.
#pragma once
#include <cstdint>

struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct tagTEXT;
typedef tagTEXT* HTEXT;

// 1 for an ordinary text view that is neither a dialog item nor an input field: here, a view
// with neither a view kind nor a host kind.
int view_is_editor_view(HVIEW v);
// 1 for a view that takes the built-in control view style: in a text of text kind 21 only a
// view of kind 15775116; otherwise a view with a view kind, not printing, whose kind is not
// 27644236, 257044003 or 1345636102.
int view_is_special(HVIEW v);
// 1 when the view shows a form written in its lines (form kinds 890575, 890824, 32917302).
int view_is_form_kind(HVIEW v);

// ---- Kinds that decide the layout's rules ----
// Outline views: each row counts as a text line (kinds 15775116, 30492840, 33648600, 741623592,
// 943213586).
int view_is_outline_kind(HVIEW v);
// Lists laid out fully before a redraw (kinds 25958, 22087196, 20600648).
int view_is_list_kind(HVIEW v);
// Views that interpret mail bodies and HTML text files (kinds 0, 238808, 309495726, 1345636102).
int view_allows_html(HVIEW v);
int view_is_doc_kind(HVIEW v);
// Views of the ordinary text kinds (no kind, 0x127287AE, 238808, 0x2D6568D, 0x5034C706).
int view_is_plain_kind(HVIEW v);
// 1 for role 21, else the view's hover-list bit; 0 for null.
int view_is_hover_list(HVIEW v);
// A feature switch that is off on this platform.
int view_platform_feature();
// The view shows a mail message (text kind 1 or 2).
int view_is_mail_message(HVIEW v, int flag);
// Role 53 with the top bit of the first option word.
int view_is_plain_role53(HVIEW v);
// A diary whose caret row is a day row followed by no row or by another day row.
int view_caret_on_empty_day(HVIEW v);
// The caret row exists, is no empty diary day and is visible.
int view_caret_on_entry(HVIEW v);
// Switches the view's text caret on or off and copies the state into its window.
void view_caret_enable(HVIEW v, int on);

// The text kind of a text (set by compiling its text type). Until compiled styles carry it, the
// seam's function answers; without one every text is plain (0).
typedef int (*VIEWTEXTKINDPROC)(HTEXT t);
void view_set_text_kind_proc(VIEWTEXTKINDPROC proc);
int view_text_kind(HTEXT t);
