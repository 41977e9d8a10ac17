// What the view window answers about a view's kind, by its kind, role, host and form fields and
// by the kind of the text it shows. Every predicate answers 0 for a null view.
#pragma once
#include <cstdint>

struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct tagTEXT;
typedef tagTEXT* HTEXT;

// View kinds named by the predicates.
enum : uint32_t {
    VIEWKIND_PLAIN = 0,
    VIEWKIND_MENU = 613533,
    VIEWKIND_MENUBAR = 22087196,  // menus laid out side by side: the menu bar, palettes, pick lists
    VIEWKIND_LIST = 25958,        // lists of entries, the tab list among them
    VIEWKIND_PROPLIST = 32292632,
    VIEWKIND_DIARY = 5101250,
    VIEWKIND_STATUSBAR = 912440,
    VIEWKIND_FIELD = 47601293,
    VIEWKIND_OUTLINE = 943213586,
};

// 1 for an ordinary text view that is neither a dialog item nor an input field: a view of the
// plain kinds other than the field kind, not hosted as a dialog item (no host kind).
int view_is_editor_view(HVIEW v);
// 1 for a view of the generic input-control kind (VIEWKIND_FIELD).
int view_is_field_kind(HVIEW v);
// 1 when clicks pick whole items: the hosted usages 890575, 4111, 890824 and 32917302; list,
// menu, tab, diary, status-bar and whole-line list kinds; property and outline kinds unless the
// view is in item mode. 0 for ordinary documents.
int view_picks_items(HVIEW v);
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
// 1 when the view shows a mail message: its text is of text kind 1 or 2, or the view carries
// the mail flag. flag is passed on by callers that ask in two ways; both read the same today.
int view_is_mail_message(HVIEW v, int flag);
// 1 for a menu view that is a pick list (no menu flag 8), or a list view whose role is not 23.
int view_is_pick_list(HVIEW v);
// Role 53 with the top bit of the first option word.
int view_is_plain_role53(HVIEW v);
// A diary whose caret row is a day row followed by no row or by another day row.
int view_caret_on_empty_day(HVIEW v);
// The caret row exists, is no empty diary day and is visible.
int view_caret_on_entry(HVIEW v);
// Switches the view's text caret on or off and copies the state into its window.
void view_caret_enable(HVIEW v, int on);

// The text kind of a text, as compiling its text type set it; 0 for null.
int view_text_kind(HTEXT t);

// Switches the view into the month-calendar kind with the date field, the column width, the
// packed fill mode and the count of years the fill runs ahead, or out of it with all 0. The
// width has no field of its own: a calendar's columns follow the layout's.
void view_set_diary(HVIEW v, int datefield, int width, uint32_t mode, int count);
