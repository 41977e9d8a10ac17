#include "view/rowtext.h"

#include <cstring>

#include "text/text.h"
#include "view/displine.h"
#include "view/dizaro.h"

HTEXT view_row_text(HVIEW v, const DISPLINE* r) {
    if (!v) return nullptr;
    if (v->olmulti && r && r->extra) {
        HTEXT doc = reinterpret_cast<HTEXT>(r->extra);
        if (text_islive(doc)) return doc;
    }
    return v->text;
}

ROWTEXT::ROWTEXT(HVIEW v, const DISPLINE* r) {
    HTEXT t = view_row_text(v, r);
    if (!v || !t || t == v->text) return;
    v_ = v;
    saved_ = v->text;
    v->text = t;
}

ROWTEXT::~ROWTEXT() {
    if (v_) v_->text = saved_;
}

namespace {
constexpr uint32_t kOwnWords = 8;  // entry type of a row that carries its own text
}

OWNROW::OWNROW(HVIEW v, const DISPLINE* r) : row_(r) {
    if (!v || !r || !v->outlinelist || r->len || !r->cellw) return;
    if (((r->kindbits & DLK_SPECIAL) >> DLK_SPECIAL_SHIFT) != kOwnWords) return;
    const char* words = reinterpret_cast<const char*>(r->cellw);
    if (!*words || !(own_ = text_new())) return;
    text_setstr(own_, words);
    copy_ = new DISPLINE(*r);
    copy_->pos = 0;
    copy_->len = uint64_t(std::strlen(words));
    copy_->cellw = nullptr;
    // No colouring: the runs are known to be none.
    copy_->runs = nullptr;
    copy_->flags |= DLF_RUNS;
    v_ = v;
    saved_ = v->text;
    v->text = own_;
    row_ = copy_;
}

OWNROW::~OWNROW() {
    if (v_) v_->text = saved_;
    delete copy_;
    text_free(own_);
}
