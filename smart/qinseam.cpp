#include "smart/qinseam.h"

#include "smart/qin.h"

void qin_list_set_source(HTEXT, HTEXT) {}
// The style-choice record of a view comes with the completion-source options: nothing to store.
void qin_store_mid_flag(HTEXT) {}
