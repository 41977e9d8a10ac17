// What the command executor, the view operations and the key-down handling ask of subsystems
// that do not exist yet (frames, outline and overview, HTML forms, Markdown, filters, property
// lists, status panes). Each function has the name its own module gives it and answers "not
// taken" (0) or does nothing; when that module defines it, the function here goes.
#pragma once
#include <cstdint>

#include "edit/vmail.h"    // mail_goto_textpart
#include "edit/filter.h"   // vcmd_filter, vcmd_filter_typing, ovw_clear_filter
#include "edit/statusfield.h"  // vcmd_status_position
#include "edit/vstatus.h"  // vcmd_statusbar_click
#include "edit/yxpane.h"   // vcmd_button_set
#include "ui/outline.h"    // ovw_expand_cursor

struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct tagTEXT;
typedef tagTEXT* HTEXT;

// ---- Outline, overview and folding ----
#include "search/olcmd.h"   // outline_command
#include "search/olpane.h"  // outline_view_event, outline_fold_key, outline_find_docview


// ---- Filters and narrowing (edit/filter.h); what they ask of later subsystems ----
#include "search/cond.h"  // search_new_matcher, search_match_para

// ---- Property lists (ui/propchoice.h), status panes, hover tips ----
#include "ui/propchoice.h"

// ---- File commands, saved positions and the status bar (edit/vcmdfile.h, edit/vstatus.h) ----
#include "ui/tagjump.h"  // tagjump_exec opens the file of a jump record
#include "edit/vpage.h"  // vcmd_jump_menu

// ---- Loading into an open text and saving (edit/vload.h, edit/vsave.h) ----
// Re-reads the file attributes of the view's text: a file with the read-only attribute sets the
// text's write-protected state and makes the view read-only.
void frame_refresh_file_attrs(HVIEW v);
#include "frame/filerec.h"     // doc_record_prepare
#include "settings/prefs.h"    // app_option_word, app_set_option_word

// ---- String properties and view operations (edit/viewstr.cpp, edit/vcmddo.cpp) ----
struct RECID;
#include "frame/frametitle.h"  // frame_title_refresh, frame_view_title
#include "smart/qin.h"  // smart_input_on
#include "edit/vpreview.h"  // vcmd_file_preview
