// A view record that draws its Markdown text with a style sheet's boxes, as a view with the
// style-sheet display on: the sheet normalised into it and the page's record read.
#pragma once
#include "markdown/css.h"
#include "view/dizaro.h"

inline void bench_css_view(tagDIZARO* v, HTEXT t, HTEXT sheet) {
    v->text = t;
    v->lineheight = 16;
    v->csslayout = 2;
    v->cssdraw = CSSD_ON;
    v->csssheet = css_normalize(sheet);
    md_css_parse(v, -1, 0, nullptr);
}
