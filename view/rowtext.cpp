#include "view/rowtext.h"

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
