// Rows of mail parts and images: a part list shows one row per boundary of a mail message, a
// reading view of the same text shows only the part the part list's caret rests on (its body,
// an image or a placeholder), and an image-display view shows its whole text as one bitmap row.
// All of it is hidden rows over the text: nothing is copied out, except that an image is decoded
// into the view's bitmap.
#pragma once
#include <cstdint>

#include "view/displine.h"  // the layout-state bits

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct DISPLINE;

// Part kinds of rows (DLK_PART).
enum : uint32_t {
    PART_BODY = 0, PART_HEADER = 1, PART_BOUNDARY = 2, PART_CLOSE = 3, PART_VALUE = 4, PART_FIRST = 5,
    PART_TYPE = 6,
};

// Special row kinds made here (DLK_SPECIAL).
enum : uint32_t { ROW_IMAGE = 1, ROW_ATTACHMENT = 2 };

constexpr int MAILROWS_MAX = 6;

// The rows the part, mail and image decisions make for the text line at the physical position
// (whole: its bytes with the line break, within its piece); counting says the build runs with a
// count of rows. Answers the rows written into rows (0 when the line is left to the other
// builders); *stop is set when the build stops after them.
int layout_mail_rows(HVIEW v, int64_t phys, int64_t whole, int counting, DISPLINE rows[MAILROWS_MAX], int* stop);

// Decodes an image into the view's bitmap: the part's body (logical positions; partstart -1 for
// an image-display view, which decodes its whole text or a mail's body). Nothing when an image
// state is set or a bitmap exists. 1 when a bitmap was made.
int view_load_bitmap(HVIEW v, int64_t partstart, int64_t bodystart, int64_t partend);
// Writes the logical range of the text to a temporary ".bmp" file and loads it as an image;
// the file is deleted in every case. The bitmap (HBITMAP) or null.
void* layout_text_bitmap(HTEXT t, int64_t from, int64_t to);
// Deletes the view's bitmap.
void view_bitmap_free(HVIEW v);

// The line at p (up to end) against the boundary values of the rows of part kind 4 among rows 1
// to count - 1 of the view: 1 for "--" and a value, 2 for "--", the value and "--"; nothing but a
// line break may follow. 0 otherwise.
int mime_part_boundary(HVIEW v, const char* p, const char* end, int64_t count);
// New text with the file name of the part whose header starts at the physical position: the
// "name" parameter of its "Content-Type:", else the "filename" of its "Content-Disposition:";
// null when neither exists.
HTEXT mime_part_filename(HTEXT t, int64_t phys);

// The percentage an image of bw x bh is shown at in a client area of cw x ch: the view's zoom
// settings when it has an image zoom, else by its fit mode (2 width, 3 height, 4 the smaller),
// else 100; 100 when a size is 0.
int layout_image_zoom(HVIEW v, int32_t bw, int32_t bh, int32_t cw, int32_t ch);
