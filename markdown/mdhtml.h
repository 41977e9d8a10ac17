// Markdown to HTML: one pass over the lines of a view's Markdown text, driven by each line's
// block words and per-byte inline attributes, writing pages through the page machinery
// (markdown/mdpage.h). MDHTMLOUT is the state of one rendering; the export of styled text
// documents (markdown/mdexport.h) uses the same record.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct LINEREC;

constexpr int MDHTML_PAGES = 20;

struct MDHTMLOUT {
    HVIEW view;
    HTEXT text;
    uint8_t mode;  // bits 0-1 output mode (0 file, 1 preview with line anchors, 2 preview); bit 2 a
                   // page file was left alone; bit 3 dialect 1
    int caret_line;
    int split_level;
    HTEXT common_header;
    HTEXT upload_folder;
    uint8_t page_flags;  // bits 0-1 common header captured, bit 2 end of text
    HTEXT menu;
    int page_count, caret_page;
    HTEXT pages[MDHTML_PAGES];
    uint8_t site_flags;  // bit 0 site index
    HTEXT out;
    HTEXT footnote_text, footnote_refs;
    int64_t diagram_start;
    uint8_t block_flags;  // bit 0 text-document export; bit 1 footnote definition; bits 2-4 fence
                          // kind; bit 5 formula block; bit 6 table
    uint16_t flags;       // bits 0-1 table head state; bit 2 writing failed or declined; bit 4 dd
                          // open; bit 5 definitions hold paragraphs; bit 6 term line; bit 7 TeX
                          // formulas; bit 8 mermaid; bit 9 WaveDrom; bit 10 embed the style sheet
    int cursor_para_line;
    uint8_t dl_depth;
    int para_open;
    int footnote_count;
    int col_align[100];
    uint8_t row_header;
    int toc_line;
    HTEXT toc_list;
    int toc_levels[10];
    int toc_counters[10];
};

// Output modes and flags of md_to_html.
enum : uint32_t {
    MDH_MODE_SHIFT = 4,   // bits 4-5: 0 file output, 1 preview with line anchors, 2 preview
    MDH_EMBED_CSS = 0x100,
};
// Fence kinds (block_flags bits 2-4).
enum : int { MDFK_PRE = 1, MDFK_PRECOLOR = 2, MDFK_MERMAID = 3, MDFK_PLANTUML = 4, MDFK_WAVEDROM = 5, MDFK_DROPPED = 6 };
// Column alignments.
enum : int { MDAL_LEFT = 566588, MDAL_CENTER = 190475910, MDAL_RIGHT = 30662372 };

// The page of the caret of the view's Markdown text rendered as HTML, its file name set (null
// when writing failed); the other pages are written and freed. In preview modes result (may be
// null) receives 901060, the page names and page ends.
HTEXT md_to_html(HVIEW v, uint32_t flags, HTEXT result);
// Deletes the "<br>" ending the previous output line when the cursor is at a line start or
// after nothing but a line anchor; 1 when it did.
int md_html_drop_br(HTEXT out);
void md_div_open(MDHTMLOUT* st, const LINEREC* rec);
// Alignments of the table columns from the delimiter row [start, end).
void md_table_align(MDHTMLOUT* st, const char* start, const char* end);
// The PlantUML text encoding of the bytes (new string, mem_free); null without memory.
char* md_plantuml_encode(const void* bytes, int64_t len);
// The end of a heading title: the first "{#" that begins a directive group, or end.
const char* md_title_end(const char* title, const char* end);
// The value of a style-sheet declaration and its length (0 when there is no ";").
const char* md_css_value_len(const char* p, int64_t* len);
// One content line's inline HTML into the current target; 1 when the line's break shows.
int md_inline_html(MDHTMLOUT* st, const char* content, const char* linestart, const char* end);
// One link or image element (for a local image also its copy beside the page).
void md_html_media(MDHTMLOUT* st, HTEXT out, HTEXT link, int image);
// The "<img>" of a PlantUML block whose text is [from, to) of out, replacing that text.
void md_plantuml_block(HTEXT out, int64_t from);
// A new page text that grows in large steps (pages of big documents run to many megabytes).
HTEXT md_new_page();
// Frees the texts the state holds.
void md_out_free(MDHTMLOUT* st);
// The text the state writes to now: the footnote text inside a footnote definition.
HTEXT md_target(MDHTMLOUT* st);
// Appends the string at t's cursor, each lone LF as CR LF.
void md_put(HTEXT t, const char* s);

// The diagram-image service (PNG under "/plantuml/png/") and the public script host.
constexpr char MD_DIAGRAM_HOST[] = "https://www.plantuml.com";
constexpr char MD_SCRIPT_HOST[] = "https://cdn.jsdelivr.net";
constexpr char MD_SCRIPT_HOST2[] = "https://cdnjs.cloudflare.com";
