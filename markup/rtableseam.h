// What ruled tables and their commands call in modules that are not built yet: the PDF writer
// and the view's record of its latest edit. Each function has the name its
// own module gives it and answers what is true today; its module replaces it.
#pragma once
#include <cstdint>
#include <vector>

struct tagDIZARO;
typedef tagDIZARO* HVIEW;

// ---- PDF writer (pdf) ----
// A solid line of colour into the view's PDF output; flags 1 heavy. No PDF output exists yet:
// the line is only recorded.
void pdf_draw_line(HVIEW v, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour, uint32_t flags);
struct PDFLINE {
    int32_t x1, y1, x2, y2;
    uint32_t colour, flags;
};
// Tests: the lines recorded since the last clear.
const std::vector<PDFLINE>& pdf_seam_lines();
void pdf_seam_clear();

// ---- Views (view) ----
// The logical position of the latest insert or delete in the view's text. Until views record
// their edits: where the latest edit left the text cursor.
int64_t view_last_edit(HVIEW v);
