#include "edit/searchseam.h"

#include "edit/selseam.h"

HTEXT ime_para_analysis(HTEXT, int64_t from, int64_t to) {
    link_seam_note("ime_para_analysis", (std::to_string(from) + "," + std::to_string(to)).c_str());
    return nullptr;
}

void ime_widen_kana(HTEXT) { link_seam_note("ime_widen_kana", ""); }

int ime_ruby_write(HTEXT, const char*, int64_t, HTEXT) {
    link_seam_note("ime_ruby_write", "");
    return 0;
}

int prop_item_history(HVIEW) {
    link_seam_note("prop_item_history", "");
    return 0;
}

