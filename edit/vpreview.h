// A file preview in a view (the filer's preview pane): a file's content, or a short note about
// it, and the link commands in front of a context menu.
#pragma once
#include <cstdint>

struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct tagTEXT;
typedef tagTEXT* HTEXT;

// A text file is previewed up to this many bytes; an image up to less than that size.
constexpr int64_t PREVIEW_TEXT_MAX = 524288;
constexpr int64_t PREVIEW_IMAGE_MAX = 100000000;

// Replaces the view's text by the preview of the file at path (a text or a string).
void vcmd_file_preview(HVIEW v, const void* path);

// When the view's text cursor is on a link, puts the link commands and a separator in front of
// the menu's first line: the two own lines, or the standard link section.
void vcmd_link_menu_lines(HTEXT menu, HVIEW v, int own);
