// What the view window and the log objects ask of the editing view (caret, typed input, the
// command executor, painting), gathered in one place; the one body here is the insertion the log
// objects make.
#pragma once
#include <cstdint>

#include "edit/caretmove.h"  // caret_scrollbar, caret_hscroll
#include "edit/caretsearch.h"  // vcmd_search_from_caret
#include "edit/keydown.h"    // vcmd_keydown
#include "edit/statusfield.h"  // vcmd_input_immediate
#include "edit/vctx.h"       // vcmd_fkey_bar
#include "edit/vcmddo.h"     // vcmd_exec_value
#include "edit/vcmdexec.h"   // vcmd_exec
#include "edit/viewop.h"     // vcmd_viewop
#include "edit/vstatus.h"    // vcmd_update_status
#include "edit/yxpane.h"     // view_point_in_client, view_panes_changed
#include "view/redraw.h"
#include "view/viewapply.h"

struct tagDIZARO;
typedef tagDIZARO* HVIEW;

// view_lock_redraw is the view's redraw lock (view/redraw.h), view_reload the settings
// application's (view/viewapply.h).
// Inserts the bytes at the view's caret as a paste made in the selection mode (the id that
// travels with clipboard data; 0 or an id that is no selection mode pastes characters), as one
// undoable change; 1 when inserted. 0 for a null view, a view without a text, or a text that
// may not be edited.
int view_insert_data(HVIEW v, const char* bytes, int64_t n, uint32_t mode, uint32_t flags);

// ---- The editing view, as the window procedure routes to it ----

// View operations and events the window procedure names.
enum : uint32_t {
    VIEWOP_RUN_COMMAND = 5651084,
    VIEWOP_INSERT_TYPED = 15791240,
    VEV_VIEW_READY = 15318928,
    VEV_BULK_BEGIN = 385172,  // with value 1: a bulk change of the view's text began
    VEV_CARET_MOVED = 893379,
};
