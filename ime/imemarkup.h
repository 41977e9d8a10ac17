// The inline-markup segment table of a paragraph: where its heading title, its rubies and its
// emphasised characters are, kept in the paragraph's analysis block (LINEANA::marks, nmarks
// records of WORDSEG's layout and a terminator) so that drawing, search and link finding do
// not parse the markup again. Cleared with the block on every edit of the paragraph.
#pragma once
#include <cstdint>

#include "view/imeroads.h"  // the record kinds and flags

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct LINEREC;
struct WORDSEG;

// Mark identifiers of emphasis records.
enum : uint32_t {
    MARK_BOUTEN = 5756005,        // 傍点 (the default)
    MARK_SHIROMARU = 206807,      // 白丸傍点
    MARK_MARU = 5744,             // 丸傍点
    MARK_KUROSANKAKU = 34443842,  // 黒三角傍点
    MARK_SHIROSANKAKU = 1239978335,  // 白三角傍点
    MARK_NIJUUMARU = 7444391,     // 二重丸傍点
    MARK_JANOME = 7444370,        // 蛇の目傍点
    MARK_TAG3335 = 3335,
    MARK_BOUSEN = 572045,         // 傍線
    MARK_NIJUUBOUSEN = 20593649,  // 二重傍線
};

// The line record of paragraph para (from 1) with its markup table built, under the text's
// lock; null when the text has no analysis option or para lies beyond the last paragraph.
// Does not run the word analysis.
LINEREC* ime_para_markup(HTEXT t, int64_t para);
// Builds the record's markup table when its `marks` is null.
void ime_build_markup(HTEXT t, LINEREC* rec);
// The 32-bit mark identifier of an emphasis record.
uint32_t ime_mark_id(const WORDSEG* e);
// The renderer's segment record of paragraph para (from 1) of the view's text: its word
// segments when analysed and its markup table; 0 when it has neither.
struct SEGRECORD;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;
int ime_para_segments(HVIEW v, int64_t para, int64_t start, SEGRECORD* out);
