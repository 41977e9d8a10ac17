// Factory records of the view-style kind, the built-in style of auxiliary views and the two
// built-in styles the application relies on.
#pragma once
#include "text/rec.h"

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;

// Record IDs of the factory view styles that other settings name.
extern const RECID preset_view_plain_id;     // "プレーン"
extern const RECID preset_view_document_id;  // "文書"
extern const RECID preset_view_web_id;       // "WEB"
extern const RECID preset_view_vert2020_id;  // "縦書き20文字20行（原稿用紙）"
extern const RECID preset_view_spread_id;    // "縦書き40文字40行（見開き）"
extern const RECID preset_view_program_id;   // "プログラム"
extern const RECID preset_view_table_id;     // "表形式データ"
extern const RECID preset_view_board_id;     // "ボード"
extern const RECID preset_view_viewer_id;    // "ビューアー"

// Flags of preset_view_apply.
enum : int {
    PRESETVIEW_NOCOLORS = 1,  // two colour keys removed
    PRESETVIEW_CONTROL = 2,   // based on the control style instead of "文書"
    PRESETVIEW_NOSHEET = 4,   // no style sheet, and 934805259 = 0
};

// Appends the 17 factory view styles to the list in their fixed order; 1 (0 without a list
// or memory).
int preset_view_styles(HTEXT set, HTEXT list);
// Gives an auxiliary view a built-in style: the body of its display-settings record is
// replaced (PRESETVIEW_ flags). The view is returned.
HVIEW preset_view_apply(HVIEW view, int flags);
// Adds "ビューアー" and "プレーン" to the view-style set where it lacks them; 1 when the set
// holds both afterwards.
int preset_view_ensure();
// New records (the caller frees them).
HTEXT preset_view_document();
HTEXT preset_view_viewer();
HTEXT preset_view_plain();
HTEXT preset_view_web();
// The display options of a document style.
void preset_view_doc_options(HTEXT record);
