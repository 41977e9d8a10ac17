// The view record of a "DIZARO" window. The view window procedure allocates it zero-filled on
// WM_CREATE and frees it with its window (view/viewwnd.h); tests of single modules may still
// make bare zero-filled records. The first block is what the window-system emulation reads and
// sets; the groups after it are what the settings, styles, fonts and layout of a view read and
// write.
#pragma once
#include <cstdint>

#include "text/rec.h"
#include "host/viewhost.h"
#include "draw/drawfold.h"
#include "draw/drawmargin.h"
#include "draw/drawmarks.h"
#include "draw/drawstate.h"
#include "draw/drawtab.h"
#include "edit/viewinfo.h"
#include "view/viewpane.h"

struct tagWND;
typedef tagWND* HWND;
typedef tagWND* HDC;
struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagHFONT;
struct tagDIZARO;
struct VIEWFONT;
struct COLORRULE;
struct REGEX;
struct SEARCHPAT;
struct VIEWCOLUMNS;
struct FILTERWORD;
struct DISPLINE;
struct WORDSEG;
struct HOOKLIST;
struct KEYSTATE;
struct SYNTHEME;
struct VIEWBUTTON;
struct STATUSBAR;
struct OVWSTATE;
struct SELRULES;
struct CTXRULES;
struct CSSPARA;
struct CSSINLINE;
struct HEADSTYLE;
struct CHARSTYLE;
struct PARASTYLE;

// The layout's running counts.
struct VIEWLAYOUT {
    int32_t shownrows;   // rows shown
    int32_t shownlines;  // text lines shown
    int32_t alignrow;    // column alignment has reached this row
    int32_t bodytotal;   // first body row: row total, row count and text-line number
    int32_t bodycount;
    int32_t bodyline;
};

// The caret of a view beside its top line (toprow) and caret line (caretdisp) above
// (edit/caret.h).
struct VIEWCARET {
    uint64_t column;     // byte offset of the caret in the caret line
    int32_t caretx;      // device units, as the caret measurement left it
    int32_t desiredx;    // what vertical moves try to keep
    int32_t pagecache;   // the page moves' cached value, -1 after every placement
    int32_t toppx;       // pixels of the top line scrolled away
    int64_t saved[6];    // saved-position slots
    uint32_t insync : 1;  // toggled around caret_from_text
};

// The command bracket of a view (edit/vcmd.h).
struct CMDBRACKET {
    uint8_t nest;          // open brackets
    uint32_t line;         // at the outer open: caret line, caret offset (-1 none), change count
    int64_t offset;
    uint32_t changes;
    uint16_t flags;        // CB_ bits
    int32_t lastcmd;       // the last completed command and its tick count
    uint32_t lastcmdtime;
    int64_t hlpos;         // the search highlight; its length is cleared at the outer open
    uint16_t hllen;
    int32_t trackline;     // caret line when the outermost tracking level opened
    uint32_t tracknest : 3;
};

// The selection of a view (edit/sel.h); its mode id is the view's selmode.
struct VIEWSEL {
    uint16_t flags;       // SELF_ bits
    uint64_t anchor;      // logical offset where the selection was started
    uint64_t moving;      // logical offset of the end that follows the caret
    uint64_t start, end;  // normalised range, end exclusive
    uint64_t drawnstart, drawnend;  // the range at the last partial redraw
    int32_t boxx;         // caret x when the selection started (a box's edge)
};

struct tagDIZARO : VIEWHOST {

    // ---- Identity and links ----
    tagDIZARO* nextview;  // the next view of the same text
    uint8_t role;         // role code
    uint32_t hostkind;
    uint32_t formkind;    // 890575, 890824 and 32917302 are forms
    uint32_t subkind;     // secondary kind, 0 for none
    HTEXT subtext;        // secondary text (owned); such views take message 5080
    tagDIZARO* parentlist;  // the property list a property-list view is embedded in
    uint32_t listmode;    // property-list views: bits 2-4 and 10 the mode, bit 0 filled

    // ---- Settings ----
    HTEXT setoverride;    // settings override record, or null
    HTEXT paraoverride;   // paragraph-style override record while the settings dialog previews, or null
    HTEXT pageparaoverride;  // the same for the page layout
    HTEXT printoverride;  // print-layout override record while the settings dialog previews, or null
    HTEXT dispset;        // cached display settings: the view-style record, owned, loaded on first use
    HTEXT stylechoice;    // style-choice record, owned; empty when the view is made
    RECID viewstyleid;    // chosen view style, all zero when none
    HTEXT previewset;     // owned text of preview settings
    HTEXT keptname;       // owned copy of the name the filer reset the view with; nothing reads it
    HTEXT colorset;       // colour-rule set in use
    uint32_t pendingid[2];  // pending change id, filled by message 5086
    uint32_t options1;    // first option word: 0x4000 fixed styles, top bit see role 53
    uint8_t viewflags;    // 0x10 modeless settings dialog open, 0x08 print-preview settings applied
    uint32_t overrideon : 1;
    uint32_t previewmark : 1;       // the settings dialog previewed into the view: reload it when cancelled
    uint32_t printpreviewmark : 1;  // the same for the print layout
    uint32_t stylesrc : 2;  // 2: a built-in style given by the preset

    // ---- Print and device ----
    HDC printdc;          // printer or PDF device context, null when the view does not print
    void* pdfdc;          // PDF output context, non-null while the view lays out PDF output
    HTEXT pdftext;        // the PDF reader's text a PDF-showing view shows
    int32_t uprightofs;   // PDF output: cross offset of the upright group being drawn
    int32_t devres;       // dots per inch: 8640 for PDF output, the printer's, else 0
    int32_t logpixels;    // logical pixels per inch, read once from the platform
    uint8_t printjob;     // set while a print or PDF job lays the view out
    uint8_t forcescreen;
    uint32_t pagelayout : 1;  // print preview on the page
    uint32_t printlayout : 1;  // print layout shown
    uint32_t hasprinter : 1;
    uint32_t pdfout : 1;       // lays out for PDF output
    uint32_t preview : 1;      // never set
    uint32_t showspdf : 1;     // shows a PDF document
    uint32_t uprightgroup : 1; // PDF output: the renderer draws an upright group (uprightofs)
    // PDF export (pdf/pdfexport.h): the document being written and the caller's target.
    HTEXT exportdoc;      // null when not exporting
    HTEXT exporttarget;   // a reference to the caller's existing document, or null
    uint8_t exportflags;  // PDFX_ bits
    uint32_t pagesplit : 1;   // one output file per page
    uint32_t drawsoutput : 1; // draws for output (print or PDF)
    // Print settings and the printer context (settings/printset.h).
    HTEXT printrec;       // cached print-settings record (owned), null until first use
    void* devmode;        // device-mode block (PRINTDEVMODE), owned, or null
    void* devnames;       // device-name block, owned, or null
    int32_t dcuse;        // acquisitions of printdc not yet released
    int32_t devresy;      // vertical dots per inch
    int32_t printzoom;    // page layout: zoom in per mille (1000 = device size)
    int64_t printstart;   // local time the printer context was taken (seconds since the epoch)
    uint32_t devchosen : 1;      // the device blocks were chosen by a print dialog
    uint32_t screenprinter : 1;  // printdc is the view's own window

    // ---- Fonts and metrics ----
    VIEWFONT* fontlist;     // most recently used first
    VIEWFONT* curfont;      // current font
    VIEWFONT* measurefont;  // the font measuring and drawing use
    tagHFONT* hfont;        // current platform font handle
    tagHFONT* paintfont;    // last handle selected into the paint context
    HDC paintdc;
    // Copied from the current font when it is applied (lineheight above is the first line height).
    int32_t halfwidth, halfwidth2;
    int32_t fullwidth;
    int32_t digitwidth, digitwidth2;
    int32_t figurewidth;
    int32_t spacewidth;
    int32_t lineheight2;
    int32_t ascent;
    int32_t maxwidth;
    int32_t minlineheight;  // 0 for none
    int32_t charspacing;    // added per character by the renderer
    int32_t columngap;
    int32_t wrapwidth;
    uint8_t zoom;           // percent
    uint32_t drawflags;     // renderer's drawing flags; bit 7 lets a PDF-output view select fonts
    uint32_t smalltext : 1;  // fonts at three quarters of their size, at least 5 points
    uint32_t vertical : 1;
    uint32_t vertmode : 2;   // 2: vertical without the "@" face
    uint32_t vertoption : 1;
    uint32_t fontvariant : 4;

    // ---- Display switches ----
    uint16_t dispword;    // 0x20, 0x40 tag display; 0x10 TeX commands (view property 194906110)
    uint16_t dispflags;   // 0x2000 keeps the display mode when the settings are applied again
    uint8_t dispstate;
    uint32_t plainmode : 2;
    uint32_t inlinetags : 1;
    uint32_t linerules : 1;
    uint32_t ruledtable : 1;
    uint32_t frameline : 1;
    uint32_t boxframe : 1;
    uint32_t alignmode : 4;  // 0 none, 2 every line a row, 4 cells by "|", other cells by TAB
    uint32_t alignall : 1;
    uint32_t singleblock : 1;
    uint32_t autoindent : 1;
    uint32_t listhead : 1;
    uint32_t listheadrec : 2;  // LHR_ bits: the list heads the view recognises
    uint32_t keeptabs : 1;
    uint32_t parmarks : 1;
    uint32_t headmarks : 1;
    uint32_t fieldlinks : 1;
    uint32_t outlinehl : 1;
    uint32_t markdown : 2;
    uint32_t coloring : 1;
    uint32_t pairing : 1;
    uint32_t tagdisp : 1;
    uint32_t typefixed : 1;
    uint32_t printset : 1;

    // ---- Layout ----
    HTEXT displines;      // the display-line table
    uint16_t hexbytes;    // 0 no hex view, 1 stands for 16 (view property 136704049)
    DISPLINE* hexring;    // four synthesised rows of a hex view, made on first use (owned)
    VIEWLAYOUT layout;
    int32_t minheading;   // smallest heading level met, reset to 6
    uint16_t layoutstate;  // end reached, HTML text file, HTML part, image, attachment, image-row kind
    uint32_t layouttime;   // tick count of the last layout
    int32_t* listgeom;     // one value per shown row, built by the renderer
    const void* headstyles;  // heading paragraph styles, six entries
    int32_t iconsize;
    uint8_t arrowbyte;
    uint32_t hexidx : 2;
    uint32_t layingout : 1;
    uint32_t listgeomok : 1;
    uint32_t freeze : 2;
    uint32_t listsrc : 1;
    uint32_t sourceslist : 1;
    uint32_t largedoc : 1;
    uint32_t keeprowcache : 1;
    uint32_t notimers : 1;
    uint32_t showlast : 1;
    uint32_t outlinedisp : 1;
    uint32_t headrows : 1;
    uint32_t numberpars : 1;
    uint32_t wholeheads : 1;
    uint32_t titlewidth : 1;
    uint32_t wrapheads : 1;
    uint32_t hidetags : 1;
    uint32_t partlist : 1;
    uint32_t hasparts : 1;
    uint32_t tablelf : 1;
    uint32_t tablelffixed : 1;
    uint32_t astext : 1;
    uint32_t rubybrackets : 1;
    uint32_t layoutx : 1;
    uint32_t colorpreview : 1;
    uint32_t titlerow : 2;
    uint32_t maxoutline : 2;
    uint32_t markup : 1;
    uint32_t markup2 : 2;
    uint32_t annotation : 1;
    uint32_t fullbreak : 1;
    uint32_t noheadstyles : 1;
    uint32_t layoutmode : 2;
    uint32_t wordwrap : 3;
    uint32_t marginmode : 4;
    uint32_t passcount : 2;
    uint32_t imagefit : 3;
    uint32_t imagezoom : 3;
    uint32_t submenu : 1;
    uint32_t palette : 1;
    uint32_t widemenu : 1;
    uint32_t subarrow : 2;
    uint32_t menuspacing : 1;
    uint32_t iconmode : 2;
    uint8_t defaultlevel;  // level of the non-heading rows of an outline-editing view (role 53), 0: 7
    int64_t startoff;      // logical position where the shown document starts (title view), 0 normally
    uint32_t titlemark : 1;  // title view: a heading's marker is no part of its title
    uint32_t olkeep : 1;     // outline: keep only the sections where the outline pattern occurs
    uint32_t ollevel : 1;    // outline: pattern matches are headings under the nearest row's level
    uint32_t ol7 : 1;        // outline: pattern matches are headings of level 7
    SEARCHPAT* olpattern;    // the outline pattern (owned), or null
    char* olpatsrc;          // its source string (owned), or null
    uint8_t markupreq;       // non-zero: the view asks for markup in an HTML text file
    HTEXT sparekids;       // parked submenu views of a menu list ("%id\t%p\n" lines, owned)
    int32_t contentwidth;  // cached content width, 0 = not measured
    int32_t listextent;    // cached list extent
    uint32_t listextentok : 1;
    uint32_t groupmatch : 1;
    uint8_t grouplevel;
    int32_t entrycount;    // list walk: entries met (-1 stopped); the row limit in kind 32292632
    uint32_t recfield;     // record field the view is bound to, 0 none
    int32_t listcolumn;    // list column the view is bound to, 0 none

    // ---- Line breaking ----
    char* nostart;     // line-start prohibited characters (owned)
    char* noend;       // line-end prohibited characters (owned)
    char* hanging;     // hanging characters (owned)
    uint8_t hangmode;  // 0 to 3
    uint32_t breakopts;  // 0x20 hang-close, 0x80 keep-open, 0x100 punct-in, 0x200 hang-punct, 0x400 keep-runs

    // ---- Caret and editing ----
    int32_t toprow;       // first row shown, from 1
    int32_t scrollx, scrolly;

    // ---- Filters ----
    uint32_t searchflags;  // line filter flags; 0x8000 refuses folding
    SEARCHPAT* filterpat;  // line filter pattern, or null

    // ---- Renderer interface ----
    int32_t linepitch;     // row pitch (px); 0 takes the line height
    // What the last measuring call left: row height, ascent and top gap (px), the inline tag it
    // left pending for its row with two parameter bytes, and the renderer state word.
    int32_t rowheight, rowascent, rowtopgap;
    uint32_t pendingtag;
    uint8_t pendingp, pendingq;
    uint32_t rstate;       // RS_ bits (draw/drawline.h)
    int32_t dcnest;        // nesting of draw_get_dc
    int32_t* curwidths;    // column widths being applied (count, then widths), or null
    HTEXT savedcells;      // natural cell list an alignment relayout keeps for its row
    uint32_t alignrelayout : 1;

    // ---- Redraw ----
    int64_t keptoffset;    // keep-caret lock: the caret's text offset and its row in the window
    int32_t keptrow;
    uint32_t keepcaret : 1;
    uint32_t idlelock : 1;       // a lock until idle is pending; the next tick ends it
    uint32_t noredrawunlock : 1;  // the last unlock does not redraw
    uint32_t repaintreq : 2;
    uint32_t paintstate : 2;
    uint32_t deferpending : 1;   // deferred paint of a styled document
    uint32_t deferoff : 1;
    uint32_t inpaint : 1;
    uint32_t hoverlist : 1;      // tracks the mouse like a list

    // ---- Frame lines of the line being drawn ----
    uint32_t rulecolor;   // ruled-line colour
    int32_t drawcolx;     // column x (view units)
    int32_t drawcurx;     // current x (view units)
    int32_t drawtop;      // line top y (pixels)
    int32_t drawheight;   // line height (pixels)
    int32_t drawgap;      // line gap (pixels)
    uint32_t nobgfill : 1;  // background fills are skipped

    // ---- Colouring and highlight ----
    HTEXT ruleset;        // the record or built rule text the rules came from
    COLORRULE* rules;
    COLORRULE* currules;
    HTEXT codeblocks;     // 104-byte records
    struct SYNFENCEMAP* fencemap;  // fenced blocks of a Markdown text without block records
    int32_t colorstart;   // display-line number, 0 = from the top
    uint16_t colorflags;
    uint8_t condstack[10];
    uint8_t conddepth;
    COLORRULE* currule;   // during one colouring call only
    int32_t curruleno;
    uint16_t* ownerarr;
    char* hlstr;          // owned copy
    uint32_t hlflags;
    REGEX* hlregex;
    SEARCHPAT* hlpat;
    uint32_t colors[12];  // link, string, number, variable, comment, comment 2, keyword, keyword 2, attribute, 3 symbols
    uint32_t tagcolor;
    const void* theme;    // theme values: highlight colour first, six decoration bytes
    uint32_t listflags;   // bits 0-2 list mode (2: colouring from the second TAB field), bit 6 file references
    const char* markword;
    int32_t marklen;
    SEARCHPAT* markpat;

    // ---- HTML elements in lines (draw/drawhtml.h); the tag-display flag is tagdisp ----
    uint32_t htmlrender : 1;   // tags are interpreted and hidden; off: every tag shows as a tag mark
    uint32_t htmlurls : 1;     // links and images show their address instead of a short word
    uint32_t htmlfeed : 1;     // the text type is a news feed
    uint32_t htmlbodyok : 1;   // htmlbody holds the body's start for the text's change count htmlbodymod
    int64_t htmlbody;          // logical offset after the first "<body" tag, 0 without one
    int32_t htmlbodymod;
    HTEXT htmlbodytext;        // the text it was found in (compared, never owned)
    HTEXT taglist;             // tag name, TAB, class letter per line; built on first use (draw/htmlview.h)

    // ---- Colouring steps (markup/syncolor): the conditional stack above is the one before
    // row condrow, for the text's change count condmod, so a step need not rebuild it ----
    int32_t condrow;
    int32_t condmod;

    // ---- The view window (view/viewwnd.h): creation, text link, notices, settings ----
    uint32_t createstyle;  // the style word view_create was given
    int32_t ctrlid;        // the control id
    uint64_t userdata;     // the creation value: a field's record key, a property list's data record, ...
    HTEXT datarec;         // property-list views: the data record (a reference held)
    HOOKLIST* hooks;       // message hooks of the view's window, run before its own handling
    KEYSTATE* keys;        // the key map, built from the program's on first use
    SYNTHEME* owntheme;    // the theme values the colouring points at (owned)
    int64_t lastedit;      // logical position of the latest edit (kept in the first view of a text)
    int64_t keepoffset;    // view_keep_line: the cursor's text offset and its row in the window
    int32_t keeprow;
    int64_t relayoutrows;  // rows laid out again by the relayouts after edits, summed
    int32_t relayoutfirst; // the first of them in the last relayout
    int32_t tipline;       // the line and value the tip timer was armed for
    int64_t tipvalue;
    uint32_t layoutcut;    // tick count of the last view_layout_truncate
    int32_t wrapchars;     // characters per line (half-width), display setting 39056984
    uint8_t wrapmode;      // 0 none, 1 at the characters per line, 2 at the window edge
    uint32_t changing : 2;    // held while view_text_changed adjusts the view
    uint32_t viewready : 1;   // the ready event has been sent
    uint32_t focusmark : 1;   // the view's window has the focus
    uint32_t textlinked : 1;  // on its text's chain of views
    uint32_t inputpending : 1;  // the input-delay timer runs
    uint32_t qincollect : 1;    // a completion request of the view is being collected
    uint32_t qinwhole : 1;      // the last completion request took whole texts
    uint32_t keepingline : 1;   // view_keep_line(1) is in force

    // ---- Pane layout: what the view tells the pane that places it (view/viewpane.h) ----
    VIEWPANE pane;

    // ---- Line renderer, measuring side (draw/drawline.h) ----
    int32_t measurew;     // px: width of the character at the offset the last OFFSET_X measured
    uint8_t numbers;      // line numbers shown in a margin
    uint8_t numdigits;    // width of the number area in digits
    VIEWMARGIN mg;        // the margin's numbering, marks and colours (draw/drawmargin.h)
    VIEWTREE tr;          // fold marks and tree lines of outline rows (draw/drawfold.h)
    uint8_t tabwidth;     // tab stops every so many spaces, 0: 8
    uint8_t readings;     // reading display bits: bit 0 every word, bit 1 readings shown; 2-3 the reading size (1 75 %, 2 35 %, else 50 %; 3 no ruby)
    VIEWMARKS mk;         // clause marks and readings over the text (draw/drawmarks.h)
    uint8_t gapmode;      // gap before the text column: 0 none, 1 half a character, 2 gapwidth
    int32_t gapwidth;     // px
    VIEWTABS tabs;        // tab stops, tab marks and column tables of the tab cells (draw/drawtab.h)

    // ---- Column alignment (view/align.h) ----
    uint32_t caretshown : 1;  // the caret is shown; cleared while rows are laid out again
    uint32_t paintcount : 2;  // the renderer's paint counter, raised while rows are laid out again
    uint32_t timeralign : 1;  // the alignment timer is at work

    // ---- Renderer and painting (draw/drawstate.h) ----
    VIEWDRAW rd;

    // ---- Line renderer, drawing side (draw/drawline.h, draw/drawprim.h) ----
    int64_t hitx;          // x units: what HIT and FIRST_AT_X look for; HIT leaves the boundary's x
    HTEXT styleruns;       // the style-run text PREPASS fills (STYLERUN records), or null
    int64_t runstart;      // draw_flush_run: physical start of the pending run and its x (x units)
    int32_t runx;
    uint32_t textfg, textbg;  // colour state 0 (draw_setup_colors)
    uint32_t selfg, selbg;    // colour state 1: selection and caret line
    uint32_t hlbg;         // background of the search-match highlight
    uint32_t heldfg, taskfg, sendfg, newfg;  // mail list lines: held, task, to-send and new messages
    uint32_t colorsok : 1; // draw_setup_colors has run
    uint32_t hidedraw : 1; // output suppressed: draw_textout draws nothing


    // ---- List-mode views and kinds (view/viewlist.h, view/viewkind.h) ----
    tagDIZARO* parentmenu;  // the menu view whose submenu this view shows, or null
    uint32_t menuactive : 1;  // the menu is in keyboard mode (highlighted)
    uint32_t mailmsg : 1;     // the view shows a mail message
    uint32_t itemmode : 1;    // property and outline views: clicks select text inside items
    uint32_t markkind;      // line filter by the mark bits of mail-list lines (packed id), 0 none
    // ---- Popup menus (ui/menu.h, the menu rows of view/viewlist.h) ----
    uint32_t menurole;      // the popup's full role code (role keeps its low byte)
    int32_t menufirst;      // text line (from 1) of the parent entry of a submenu view; 0 the whole text
    int32_t submenuitem;    // row of the entry whose submenu is open, 0 none
    uint32_t menupick : 1;  // the menu is in pick mode (separators a quarter pitch high)
    uint32_t menucheckcol : 1;  // a shown entry carries a check or radio mark: every entry keeps the column
    // ---- Caret, command bracket and page state (edit/) ----
    VIEWCARET vc;
    CMDBRACKET cb;
    uint32_t linelimit;    // editing kept to this text line (1-based), 0 none
    uint32_t fieldlimit;   // and to this TAB field of it (1-based), 0 none
    uint32_t mainview : 1;   // the text's main view
    uint32_t paneview : 1;   // opened in a frame pane: caret moves refresh the status line
    uint32_t ownlines : 1;   // display lines carry texts of their own: the caret is a line number
    uint32_t freecaret : 1;  // the caret keeps its column in outline views
    uint32_t showheaders : 1;  // a record text's header lines are shown
    uint32_t outlinemode : 1;  // outline mode
    uint32_t foldlevel : 3;    // fold display level, 0 none
    uint32_t scrollmode : 2;   // stored scroll mode 0-3
    uint32_t hidelines : 1;    // the line-hiding setting
    uint32_t nolinks : 1;      // links are not followed in this view
    uint32_t ctlredraw : 2;    // dialog-control variants redrawn whole on caret moves
    uint32_t redrawall : 1;    // the display mode redraws the whole view on caret moves
    uint32_t bands : 3;        // band bits: the top band repaints on caret moves
    uint32_t appearance : 3;   // appearance variant the icons are made for
    uint32_t spread : 1;       // two pages side by side, numbered in pairs
    uint32_t rightpage : 1;    // the line asked for is on the right page of the spread
    uint32_t previewbits : 2;  // print preview: bit 0 on, bit 1 while counting pages
    int32_t rightfirst;        // first line of the right page
    int32_t pagecount;         // pages of the print preview
    int32_t pagetop;           // the remembered page top line and page number
    int32_t pagenum;
    uint16_t pageline;         // the line within its page
    uint32_t diarylayout;      // 22553720: month layout
    uint32_t datefield;        // TAB field of a diary line that holds its date (1-based)
    // ---- Selection, caret stops and scroll bars (edit/sel.h, edit/caretstop.h, edit/scrollbar.h) ----
    VIEWSEL sel;
    uint32_t mlinput : 1;      // multi-line input keeps the selection's start and end itself
    uint32_t hexhalf : 1;      // hex view: the caret stands on the low nibble of its byte
    uint32_t formdisp : 1;     // the lines show HTML form controls
    uint32_t proplevels : 1;   // property list: lines with an outline level hold no caret
    uint32_t outlinepaging : 1;  // the outline is read page by page
    uint32_t barflags;         // SBF_ bits: own bars (14, 15), fixed-width bars (11, 12)
    uint8_t scrollopts;        // bit 5: no scroll bars
    uint32_t sbdelay;          // tick after which the bars may be recomputed, 0 none
    // The text's line count for the bars, kept across edits by their LFs (view_text_lines):
    // valid while sblinesok and the text's length is still sblen.
    int64_t sblines;
    int64_t sblen;
    uint8_t sblinesok;
    int32_t fixedwidth;        // px: the content width of a fixed-width view, 0 none
    uint32_t sbguard : 1;      // the bar style is being changed
    uint32_t sbbusy : 1;       // the bars are being recomputed
    uint32_t pinend : 1;       // display option: a text that fits is pinned to its end
    // ---- Small renderer helpers (draw/drawhelp.h) ----
    uint32_t selhidden : 1;    // the selection is kept but not shown (draw_in_selection answers 0)
    uint32_t menunopick : 1;   // menu flag 8: a menu view that is no pick list
    // ---- Typed input and editability (edit/typed.h) ----
    uint8_t readonly;          // the view is read-only
    uint8_t editoverride;      // a command may edit a read-only view for one operation
    uint16_t inputflags;       // INF_ bits (edit/typed.h)
    int32_t mlcaretx;          // multi-line input: the caret x and the text length at its start
    uint64_t mltextlen;
    uint16_t seldisp;          // selection-display word: bit 1 narrow caret, bits 3-4 its edit answer
    uint32_t imenest : 2;      // nesting of the own input method's handling during an insertion
    uint32_t typedmark : 1;    // set after every insertion; the bracket's close clears it
    uint32_t freecaretset : 2; // free-caret setting; 2 never pads with spaces
    uint32_t deferfreeze : 1;  // a redraw freeze that the own input method ends when its nesting ends
    uint32_t imespace : 1;     // own input method: a typed space stays half-width
    uint32_t dotspace : 1;     // a '.' typed at a line start gets a space before it
    uint32_t caretplace : 1;   // typed input places the caret with caret_from_text
    uint32_t afterblank : 1;   // record-field views: a missing field goes after the first blank line
    uint32_t fieldsearch : 1;  // record-field views: rec_find with 1280 instead of 512
    uint32_t outlineinput : 1; // outline display: the caret line takes typing while this is set
    uint32_t inputmodebits : 2; // typed text into a narrowing list runs the FILTER search
    uint8_t propitem;          // a property-list view edits its items: typed text goes to the item
    uint32_t popupnest : 2;    // raised while a drop-down list of the view is open
    // ---- Line and page moves, scroll requests (edit/caretmove.h) ----
    uint8_t scrollunit;        // 1: the view scrolls smoothly, by pixels
    uint8_t bigjump;           // 0 none, 1 a small scroll, 2 a jump of five lines or more
    uint8_t measureonly;       // the view only measures: scroll requests change nothing
    uint8_t inwheel;           // a wheel operation runs
    int32_t historyid;         // a one-line field's history list, 0 none
    uint32_t caretlinerepaint : 1;  // the caret line is repainted when the caret leaves it
    // ---- Executor routines: units, deletion, links, colours (edit/vcmdunit.h) ----
    uint8_t markupopts;        // MKU_ bits: which markup counts as one editing unit
    uint32_t sellocked : 1;    // the selection is locked: deleting never takes it
    uint32_t colorvalues : 1;  // colour values in the text can be edited with the chooser
    uint32_t followlinks : 1;  // a plain click follows links
    uint32_t boundfield : 1;   // a dialog item bound to a field
    // ---- Caret rectangle and hit testing (edit/caretrect.h, edit/carethit.h) ----
    int32_t nextx;             // x of the character after the caret (device units)
    int32_t carety;            // y of the caret line below the top line
    int32_t caretox, caretoy;  // caret origin: text start x + caret x, line y + caret offset in the line
    int32_t caretw, careth;    // caret cell
    int32_t headerh;           // header height above the text
    uint32_t keyset;           // key-set id of the view's key assignment, 0 none
    uint32_t drawbits;         // drawing-state bits 25-28 read by caret_past_eol
    uint32_t shapeins : 3;     // caret shape in insert mode
    uint32_t shapeovr : 3;     // caret shape in overwrite mode
    uint32_t overwrite : 1;
    uint32_t nomeasure : 1;    // caret measuring disabled
    uint32_t showsbitmap : 1;  // the view shows a bitmap: no system caret
    uint32_t caretcolor : 2;   // caret-colour mode
    uint32_t noscrollx : 1;    // never scrolls horizontally
    uint32_t marginhit : 1;    // clicks in the left margin hit the text
    uint32_t clickstart : 1;   // program option: a click goes to the character's start
    // ---- Scrolling and display-line navigation (edit/caretscroll.h, edit/viewscroll.h) ----
    int32_t marginabove, marginbelow;  // display lines kept between the caret line and the edges
    int32_t savedtoppx;        // top-line pixel offset when the outermost offset step opened
    uint8_t scrollstep;        // px per step of an animated window scroll (property 25311), 0 the program's
    uint8_t dirmode;           // 1: the scrolled area ends after the last full line; 2: always redraw
    uint8_t placebits;         // bit 0 no scroll-down placement, bit 3 no scrolling by caret_place_row
    uint8_t scrollsuppress;    // 2 bits: while set the scroll decision does nothing
    uint8_t hplacing;          // 3 bits: the caret x is being placed; the margins count as 0
    uint32_t offsetnest : 2;   // nesting of caret_scroll_offset_step
    uint32_t fixedtop : 1;     // the caret line is always the top line
    uint32_t scrolldefer : 1;  // deferred scrolling (bit 7 of the scroll settings)
    uint32_t showbusy : 1;     // caret_show_update is at work
    uint32_t caretvisible : 1; // the view shows the system caret
    uint32_t headerrefresh : 1; // the header band shows line-dependent content
    // ---- Copy and paste, new line and line steps (edit/clip.h, edit/newline.h) ----
    uint8_t boxpasting;        // nesting of box pastes
    uint8_t pastenest;         // nesting of pastes into a work text
    uint32_t wholelines : 2;   // list-like views: copy, cut and delete take the caret's display line
    uint8_t numbering;         // list numbering: 0 none, 1 and 2 on (2 also reads numbers after bullets)
    const char* bullets;       // the view's bullet characters, or null
    uint8_t listindent;        // list-indent record's first byte: bits 0-1 and bit 2
    uint32_t eolnewline : 1;   // a new line where typing is impossible goes to the line end
    uint32_t eolguard : 1;     // raised while that new line is added
    uint32_t layoutbits1314 : 2;  // layout word bits 13-14: a plain CR for LFF
    uint32_t syncnest : 3;     // nesting of the caret sync after a new line
    uint8_t singlestep;        // set while a one-line step runs
    int32_t pixelstep;         // px per pixel step
    int32_t steprunline;       // top line when a run of repeated steps started
    uint32_t wraplist : 1;     // line steps wrap around (bit 31 of the option word)
    uint32_t pixnest : 3;      // nesting of pixel steps
    // ---- Caret movement and scrolling commands (edit/vcmdmove.h) ----
    uint8_t movebyte;          // 1 during the small line moves, 2 during the page moves of editor views
    uint32_t onelinelock : 3;  // raised around moves after which the caret keeps its row
    uint32_t ovwblock : 1;     // an overview with blocks is shown: the arrows go to it
    OVWSTATE* ovw;             // the view's overview (owned, view/ovw.h), or null
    uint32_t foldactive : 1;   // a block fold or an overview has hidden rows
    uint32_t hscrollmode : 2;  // horizontal-scroll mode of the layout word
    // ---- View properties by id and ruler column marks (edit/viewinfo.h, edit/ruler.h) ----
    VIEWINFO vi;               // what only the property rows keep; view_info_free releases it
    // ---- Command executor, view operations and key-down (edit/vcmdexec.h, edit/viewop.h, edit/keydown.h) ----
    uint32_t hostflags;        // mouse and host flag word: bits 4-6 drag state, 21 middle-button scroll, 30 own commands
    uint8_t listbits;          // list option bits: 0-1 list mode (2 single click), 2-3 Enter leaves a list, 4 a menu runs its keys at once
    uint8_t pressedline;       // single-click lists: display line of the pressed item
    uint8_t pressedbit;        // and whether it is pressed
    int64_t dragfrom;          // the mouse: text position and display line of the left press (-1: none)
    int32_t dragline;
    int32_t wheelrest;         // hundredths of a wheel line not scrolled yet
    uint8_t previewbyte;       // a print or PDF preview view
    int64_t hoverpos;          // text offset + 1 under the resting pointer, 0 none
    uint32_t ctlfield;         // the record header field a dialog item edits
    uint32_t tabstrip : 2;     // tab-strip bits: Up and Down run as Left and Right
    uint32_t updownnotify : 1; // a dialog item that notifies on Up and Down
    uint32_t imeasis : 1;      // the input method's finishing keys take the composition as it stands
    uint32_t fieldmode : 2;    // field-mode bits: arrows are not turned in vertical writing
    uint32_t keepsel2 : 1;     // the second bit that keeps a selection on a bare arrow key
    // ---- Property-list access (ui/proplist.h) ----
    HTEXT propattached;        // an inline setting's item lines, worked on instead of the text (not owned)
    HTEXT propcurrec;          // finds see only lines whose "prp:" names this record; null none
    uint8_t propnaming;        // the data record's naming bits (PLN_ bits)
    // ---- Message pre-filter (ui/prefilter.h) ----
    uint32_t menuhold : 1;     // list-state hold bit: a move off the menu keeps its highlight
    // ---- Tab list (ui/tab.h) ----
    uint8_t tablistside;       // TLS_ bits: vertical, far side
    const char* tabclosecap;   // the close button's caption (a constant, not owned), null none
    // ---- File commands, saved positions and the status bar (edit/vcmdfile.h, edit/vstatus.h) ----
    HTEXT cmpobj;              // the comparison object both compared views refer to, null none
    uint16_t imepending;       // the line showing the input method's inline text waits to be redrawn
    int64_t imependpos;        // and its text position
    uint32_t rohidecaret : 1;  // display bit: no system caret while the view is read-only
    // ---- The status bar's line and the page number (edit/statusfield.h) ----
    uint32_t imeownmark : 1;   // the input method marks its own text while composing
    uint32_t editorinput : 1;  // typed input goes through the editor's own handling
    uint32_t hexentry : 3;     // hex entry in progress: the status line is left alone
    uint32_t pageframes : 1;   // lines are counted in page frames of framelines lines
    uint32_t colalign : 1;     // the position field ends with the line's kind
    uint32_t statusdate : 1;   // header date lines show their date in the status bar
    uint32_t fixedhead : 2;    // leading fixed lines the filter count leaves out
    uint32_t nofiltercount : 1;  // a filtered view shows no paragraph count
    int32_t framelines;        // lines per page frame, 0 none
    int16_t pagenumofs;        // added to the page number the position field shows
    uint8_t caretpageofs;      // page layout: the caret's page after the top line's
    uint8_t caretpageline;     // and its line within that page
    int32_t pagestamp;         // page cache: the text's change count of pagetop and pagenum
    int32_t pagerun;           // lines counted in the page of pagetop, minus one
    // ---- View timers and idle work, a line as displayed text (view/viewtimer.h, view/linetext.h) ----
    tagDIZARO* partnerview;    // the view told whether this view's text is empty, null none
    HWND tipwnd;               // the tip window of a line, null none
    int32_t ticktop;           // top line seen at the previous idle tick
    int32_t hoverptx, hoverpty;  // the pointer (screen) timer 146 stored
    int32_t hoverwatch;        // nonzero while a hover tip is wanted
    uint8_t busybyte;          // while nonzero the idle tick and the pre-analysis wait
    uint32_t startstate : 2;   // 1: started, the next tick sends the start event and makes it 2
    uint32_t bglayout : 1;     // background layout at work
    uint32_t relayoutguard : 1;  // a background relayout step at work
    uint32_t changefreeze : 1; // a redraw freeze that timer 134 ends
    uint32_t skipthin : 1;     // the caret leaves a display line 1 pixel high
    uint32_t emptywatch : 1;   // the empty-text watch tells the partner view
    uint32_t arrowrepeat : 2;  // scroll-arrow repeat state
    uint32_t autoscrolling : 1;  // the auto-scroll moves the caret
    uint32_t pointermark : 1;  // the pointer marks the caret line
    uint32_t tippending : 1;   // a tip of a line is waiting
    uint32_t reloadreq : 2;    // reload requests taken by timer 148
    uint32_t reloadguard : 1;  // toggled around that reload
    uint32_t panesreload : 1;  // a reload asked for by the side panes
    uint32_t notip : 3;        // three reasons not to show hover tips
    uint32_t capplain : 1;     // capture: cells separated by a TAB, control characters as notations
    uint32_t capsingle : 1;    // capture: cells separated by one space
    uint32_t capbreak : 1;     // capture: the line break as CR LF
    uint32_t capraw : 1;       // capture: control characters as they stand
    uint32_t capsign : 2;      // capture: expand/collapse mark, CAPSIGN_
    uint32_t capresult : 1;    // capture: set by the renderer while it captures
    // ---- View filter and line filters of the layout (edit/filter.h, view/linefilter.h) ----
    HTEXT filtercond;          // the condition text (owned); a filter is active exactly while it exists
    HTEXT filtermatch;         // the condition read as kana for the reading match (owned), or null
    HTEXT filtermatcher;       // multi-pattern matcher built from search conditions (owned), or null
    FILTERWORD* filterword;    // copy of the word record (owned), or null
    HTEXT filterfolds;         // fold state saved when the filter was set on a role-53 view (owned)
    HWND filterbar;            // the filter bar window, or null
    int64_t filtersaved;       // the caret offset when the filter was set
    uint32_t fieldmask;        // line filter by TAB fields: bit j tests field j (from 0), 0 none
    void* filtermacro;         // macro filter callback (a macro function) and its data, or null;
                               // view_bind_object sets them
    int64_t filterdata;
    SEARCHPAT* linepat;        // line-pattern mode: the pattern, its source string (owned)
    char* linepatsrc;
    uint32_t filterwords : 1;  // word filter: the condition is a space-separated word list
    uint32_t readmatch : 2;    // reading-match mode, 0 off (2 adds the width-folding search)
    uint32_t nofilterbar : 1;  // the view shows no filter bar
    uint32_t ownbarfont : 1;   // the bar takes the font of display settings 299900 and 10796408
    uint32_t outlinelist : 1;  // an outline list: a filter refreshes the list, not the layout
    uint32_t hidetagopt : 1;   // list lines whose tagged word 385061 is not 0 are hidden
    uint32_t recheadmode : 1;  // record-field view filtered to its header field (fieldsearch: body field)
    uint32_t linepatmode : 1;  // line-pattern mode on
    uint32_t hiderest : 1;     // build state: the rest of the text is one hidden row
    uint32_t passlevel : 3;    // build state: the section pass-through level (0 or 4)
    SEARCHPAT* filtersp;       // build state: the condition and the match text compiled (owned)
    SEARCHPAT* filtersp2;
    int64_t filterbody;        // build state: logical start of the record's body, -1 none
    // ---- String properties, information text and view operations (edit/viewstr.h, edit/vcmddo.h) ----
    char* ownerstr;            // the owner's string (2239356292), owned
    char* ownerstr2;           // a second owner string (141860), owned; set by the owner
    char* placeholder;         // drawn on an empty line of the view (12748901), owned
    char* narrowstr;           // the narrowing pattern's first field, owned; its compiled form is filterpat
    VIEWCOLUMNS* columnlayout; // the column layout of a list, owned, or null
    int64_t pendingarg;        // the value a command forwarded to the parent carries
    uint8_t narrowkind;        // NARROW_ bits: the id that set the narrowing pattern
    uint32_t groupcount : 2;   // command groups opened by 21389, counting modulo 4
    // ---- Loading and saving (edit/vload.h, edit/vsave.h) ----
    uint32_t datecheck : 1;    // a view of another kind checks its file's date when it becomes active
    uint32_t dateprompt : 1;   // the file-date question is open for this view
    // ---- Macro walks (macro/vmtext.h) ----
    uint32_t selwalk : 2;      // selection walks running over the view, counting modulo 4
    uint32_t selwalkheld : 1;  // a selection walk holds the selection still (SELF_FROZEN is its)
    // ---- Line indenting (frame/framename.h) ----
    uint8_t indentmode;        // 2 bits: mode 1 indents with spaces only after other characters
    // ---- Outline lists (ui/outline.h) ----
    HTEXT oldocs;              // multi-document outline: its OUTLINEDOC records (owned), else null
    int64_t olscanpos;         // single document: offset up to which the text has been scanned
    int64_t olcount;           // entries neither filtered out nor hidden
    int64_t olpending;         // table row of the entries a deletion removed, 0 none
    char* olmarker;            // search marker (owned), null none
    SEARCHPAT* olmarkpat;      // its compiled pattern (owned)
    uint8_t ollowlevel;        // lowest level present, 0 none
    uint32_t olmulti : 1;      // multi-document outline
    uint32_t olmarktext : 1;   // the marker is of the search-text kind: line matches
    // ---- Outline pane and heading bar (ui/olpane.h) ----
    uint32_t olflags;          // OLF_ bits: own document view, heading-bar mode, drag moves
    uint32_t headjump : 2;     // heading-jump position: 0 default, 1 or 3 fixed row, 2 centre
    int64_t headbarpos;        // heading bar: logical start of the heading shown, 0 before the first
    // ---- Search and history commands (edit/vcmdsearch.h) ----
    uint32_t linesearch : 1;   // find next starts behind the caret's display line (one match a line)
    uint32_t nohistory : 1;    // the caret line is never added to the history list
    uint32_t searchhist : 1;   // history entries carry the search flags ("\t%u")
    // ---- Tab views of frames (frame/editframe.h) ----
    uint32_t viewerbit : 1;    // a viewer frame's view
    uint32_t notready1 : 2;    // two not-ready counters: raised by frame_new_view, lowered by
    uint32_t notready2 : 2;    // frame_view_ready
    uint32_t openedmark : 1;   // frame_view_opened ran
    uint32_t dispmode : 2;     // two-bit display mode: 2 the viewer look
    uint32_t viewerdisp : 1;   // viewer display flag
    uint32_t kindflag : 1;     // bit 0 of the flag word for texts of kinds 14 and 21
    // ---- Search from the caret (edit/caretsearch.h) ----
    int64_t searchrange[2];    // logical start and end of the last text taken; equal: none
    // ---- View buttons, edge bars and side margins (edit/yxpane.h) ----
    VIEWBUTTON* buttons;       // the view buttons in creation order (owned), null none
    HWND edgebar[2];           // the edge-bar windows: [0] 30012 dragged across x, [1] 30013 across y
    uint8_t iconscale;         // icon size in 13-pixel steps, 0 taken as 1
    uint32_t buttonsleft : 1;  // the buttons run from the left edge
    uint32_t tipsinstatus : 1; // button tips go to the status popup, not a guide tip
    uint32_t buttondraw : 1;   // set while a button paints
    uint32_t centring : 1;     // side margins centre the text area of a plain view
    uint32_t vcentring : 1;    // and vertically
    uint32_t nohcentring : 1;  // but never horizontally
    uint32_t columnmodes : 2;  // two column-mode bits: no horizontal centring on screen
    uint32_t nomargins : 1;    // no side margins at all
    uint32_t printframe : 1;   // paints for a printed page
    uint32_t centreactive : 2; // CA_ bits of edit/yxpane.h: the margins view_reload takes
    int32_t centremargin[4];   // the computed margins: top, bottom, left, right (px)
    int32_t panesw, panesh;    // the client size they were computed for
    int32_t picturew, pictureh;  // the background picture's size (px), 0 none
    // ---- Mail parts, images and diaries in the layout (view/rowsmail.h, view/rowslist.h) ----
    void* viewbitmap;          // the decoded image (HBITMAP, owned), null none
    int32_t bitmapzoom;        // percent the image row was laid out at
    int64_t partstart, partbody, partend;  // the selected part's range (logical), empty none
    uint8_t diaryyears;        // low four bits: years the month fill runs ahead
    // ---- Menu item states (edit/vmenu.h) ----
    // The display-mode commands (edit/vcmdmode.h) switch these words and options1, listbits,
    // hostflags and statusdate, so the menu's check marks follow them.
    uint16_t optword;          // view option word: bit 11 greys 492324808
    uint16_t headopts;         // header-option word: bit 1 enables the header items
    uint8_t redrawbyte;        // redraw byte: bit 5 checks 974477432
    uint8_t indentbits;        // indent byte: bits 2-3 pick the indent-style item
    uint16_t hlword;           // highlight word: bits 3-4
    uint16_t typingword;       // typing word: bit 4 checks 969377240; bit 7 the caret and text moves
                               // go by paragraphs, not display lines (823637957)
    uint8_t extradisp;         // extra display byte: bit 4; bit 5 follows setting 207155796
    uint32_t layoutword;       // VLW_ bits
    uint32_t secondpane : 1;   // the view has a second pane record
    // ---- Zoom steps (edit/vpage.h) ----
    uint32_t globalzoom : 1;   // the view's role keeps one zoom for every view of its kind
    // ---- Function-key bar (edit/vctx.h) ----
    uint8_t fkeystate;         // bits 0-1 the set shown (1 Shift, 2 Control, 3 both), bit 2 fifteen keys
    uint32_t fkeyoneline : 1;  // the bar is one line of labels, not a list
    uint8_t inputopts;         // input option word bits 0-3: any set gives the input section's context menu
    // ---- Marks the frame title and toolbar read (frame/frametitle.h, frame/toolbar.h) ----
    uint32_t dupmark : 1;      // a second copy of a file shown by the frame's string command
    uint32_t summarymode : 1;  // summary mode
    uint32_t searchrun : 1;    // a search is running in the view
    uint32_t multiview : 1;    // one of several views kept on the text (multi-view)
    uint32_t pdfpreview : 1;   // the preview shown is of the PDF kind
    uint32_t buttonstyle : 2;  // button rows: the style of their buttons (2 the viewer's)
    // ---- Smart status bars (frame/statusbar.h) ----
    STATUSBAR* statusbars;     // the bars in creation order (owned), null none
    uint32_t smartbars : 1;    // the view may carry smart status bars
    uint32_t barplace : 2;     // a bar view: the text placement its settings give
    // ---- Drawing with a style sheet (markdown/css.h) ----
    HTEXT csssheet;            // the normalised sheet, made on first need (owned), null none
    char cssname[80];          // the view's own style-sheet name, empty none
    HTEXT csspath;             // the ancestor path while a paragraph is styled (owned), else null
    SELRULES* selrules;        // plain-selector declarations, newest first (owned)
    CTXRULES* ctxrules;        // in-context declarations, newest first (owned)
    HTEXT fontfamilies;        // installed font families, one a line, made once (owned)
    CSSPARA* csspara;          // the paragraph record (owned)
    HEADSTYLE* csspage;        // the page record (owned)
    CSSINLINE* cssinline;      // the inline record of the last inline request (owned)
    int32_t cssboxes;          // box counter of the paragraph last asked for
    int32_t cssparano;         // the paragraph the renderer draws (1-based), 0 none
    const CHARSTYLE* charstyles;  // the thirteen character styles, null none
    const PARASTYLE* parastyles;  // the paragraph styles, ended by identifier 0, null none
    uint32_t cssdraw : 4;      // style-sheet drawing mode, CSSD_ bits: nonzero draws with a sheet
    uint32_t csslayout : 2;    // style-sheet layout mode, 1 or 2
    uint32_t csssheetflag : 1;  // the view style names a sheet (or the settings sheet is forced)
    uint32_t csssettings : 1;  // always draws with the sheet made from the view's own settings
    uint32_t cssfixedsize : 1; // sheet font sizes are replaced by the view's font size
    uint32_t paramode : 2;     // 2 when display setting 33648846 is 2
    // ---- Markdown options of the view (markdown/mdcmd.h) ----
    uint8_t mdoptions;         // VMD_ bits: how the HTML output renders the view's text
    uint8_t linkflags;         // VLK_ bits: how the view follows links

    // ---- Completion's jumps ----
    uint32_t ownerkind;   // the kind of the dialog or pane that owns the view, 0 none
    HTEXT resultrec;      // a record a dialog gave the view to fill with a chosen place (no reference)
};
typedef tagDIZARO* HVIEW;
