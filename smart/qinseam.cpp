#include "smart/qinseam.h"

#include "smart/qin.h"
#include "view/dizaro.h"

int qin_in_match(HVIEW) { return 0; }
void qin_list_set_source(HTEXT, HTEXT) {}
uint32_t qin_view_role(HVIEW) { return 0; }
HTEXT qin_path_folder(HVIEW) { return nullptr; }
int qin_word_range(HVIEW, int64_t*, int64_t*) { return 0; }
int qin_editor_flag12() { return 0; }
// The style-choice record of a view comes with the completion-source options: nothing to store.
void qin_store_mid_flag(HTEXT) {}
