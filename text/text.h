// The text object: a pooled, reference-counted gap buffer of internal-code bytes.
// Invariant: content is [0, gapstart) followed by [gapend, buffsize), with
// gapstart <= gapend <= buffsize; the cursor is a physical position outside the gap
// (equal to gapstart only while the gap ends at the end of the buffer); the gap sits
// at a line start (a record start for record arrays), except that a line longer than
// 64 KB may be split by it at a character boundary.
#pragma once
#include <pthread.h>

#include <cstddef>
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;

struct PARTWIN;    // partial-load window of the loader
struct UNDO;       // undo state of the undo log
struct REGEX;      // compiled regular expression of the search subsystem
struct TEXTSTYLE;  // compiled text type of the markup subsystem
struct PDFDOC;     // PDF state of a PDF text (pdf/pdf.h)
struct PARAATTR;   // Markdown inline attributes of one line
typedef void* HANDLE;

// Message procedure of an object text; a macro procedure is a 64-bit function reference
// kept in the same field.
typedef intptr_t (*TEXTPROC)(HTEXT t, uint32_t msg, uint64_t wparam, intptr_t lparam);

struct tagTEXT {
    char* buf;  // buffsize + 2 bytes: two spare bytes for terminators
    uint64_t buffsize;
    uint64_t gapstart;
    uint64_t gapend;
    uint64_t cur;
    uint32_t recsize;   // 0 byte text; n makes it an array of n-byte records
    uint32_t initsize;  // next fresh buffer (0: 8,192)
    uint32_t growstep;  // growth step (0: 8,192)
    int32_t modcount;
    uint32_t code;
    PARTWIN* partwin;
    char* filename;
    uint16_t* wfilename;
    char* password;
    HANDLE hfile;
    uint32_t filetime[2];
    int32_t untitled;
    HTEXT texttype;
    TEXTPROC proc;
    void* procdata;
    HVIEW view;
    HTEXT linetab;
    // The numbering mark kept beside the line table (text/linetab.h): position numpos lies in
    // line numline; 0 for no mark.
    int64_t numpos;
    int64_t numline;
    UNDO* undo;
    void* outlink;
    void* headpat;
    REGEX* regex;
    void* headpat2;
    TEXTSTYLE* style;
    PDFDOC* pdf;
    HTEXT subtext1;
    PARAATTR* paraattr;
    void* aux;
    int32_t histkind;
    void* owner;  // owning view (display-line table) or text (line table)
    uint8_t refcount;

    // Flag run A.
    uint32_t rdonly : 4;
    uint32_t bulk : 4;
    uint32_t freeze : 4;
    uint32_t ltheadids : 1;
    uint32_t ltext : 1;
    uint32_t ltattr : 1;
    uint32_t a15 : 1;
    uint32_t a16 : 1;
    uint32_t kind : 2;  // 0 document, 2 work text
    uint32_t lfmode : 2;
    uint32_t restricted : 1;
    uint32_t rangefromtop : 1;
    uint32_t formatmode : 2;  // document format: 1 the system's own ".text" document
    uint32_t a25 : 1;
    uint32_t rangefromsaved : 1;
    uint32_t reloadflag : 1;  // the text's file is to be read again before it is used
    uint32_t printcount : 4;  // print runs on the text now

    uint64_t rangestart;
    uint64_t markstart;
    uint64_t markend;

    // Flag run B. `inuse` has a byte of its own: the pool reads it in other threads'
    // slots while their owners change the neighbouring bits.
    uint64_t openmode : 2;
    uint64_t hasfile : 1;
    uint64_t objkind : 2;
    uint64_t headpatok : 1;   // the heading rules (headpat) are compiled
    uint64_t linerules : 2;   // line-style rules (headpat2): 0 not looked at, 1 none, 2 compiled
    uint64_t newfile : 1;
    uint64_t hasname : 1;
    uint64_t nomemory : 1;
    uint64_t undostate : 2;
    uint64_t modified : 1;
    uint64_t mailmode : 2;
    uint64_t textheader : 1;
    uint64_t recform : 1;  // a record: header lines, then the body
    uint64_t checkcodes : 1;
    uint64_t checkfailed : 1;
    uint64_t saveonfree : 1;
    uint64_t b19 : 1;
    uint64_t newline : 2;  // 0 CR LF, 1 CR, 2 LF
    uint64_t gapnest : 2;
    uint64_t b24 : 1;
    uint64_t histlist : 1;
    uint64_t notypeauto : 1;  // no text type is assigned on demand
    uint64_t b27 : 1;
    uint64_t ownsdata : 1;
    uint64_t typeopt : 3;
    uint64_t b32 : 6;
    uint64_t savemsgs : 1;
    uint8_t : 0;
    uint8_t inuse : 1;
    uint8_t : 0;
    uint64_t kanaconv : 2;
    uint64_t trimtrail : 1;
    uint64_t tabtospace : 1;
    uint64_t plain : 1;
    uint64_t b45 : 1;
    uint64_t longsplit : 1;
    uint64_t b47 : 1;
    uint64_t b48 : 1;
    uint64_t nolock : 1;
    uint64_t typeopt2 : 2;
    uint64_t b52 : 1;
    uint64_t trackfiletime : 1;
    uint64_t embedstyles : 2;  // the document keeps its styles in itself

    uint8_t dockind;
    HTEXT subtext2;
    HTEXT subtext3;
    uint16_t lineflags[4];
    char* archive;
    uint16_t propflags;
    void* imestate;
    char* namebuf;
    HTEXT ownedtexts;
    HTEXT ftpinfo;
    uint32_t dirtyline;
    uint32_t mdremark;  // leading lines whose remark-section bit is valid
    HTEXT props;
    pthread_mutex_t* mutex;  // recursive; null: the text runs unlocked

    // What compiling the text type writes (markup); the save conversions, `typeopt` (line
    // ends), `typeopt2` and `b48` (undo past the save) above are filled there too.
    uint32_t typemode : 2;  // 0 by settings, 1 and 3 built-in tagged types, 2 none
    uint32_t explicittype : 1;
    uint32_t fixedtype : 1;  // given by a preset: the text kind is not recomputed
    uint32_t forcedjis : 1;  // compile with the JIS pair notation
    uint32_t rawload : 1;    // set by the loader: headings are ignored
    uint32_t typenoid : 1;   // the type record's identifier is all zero
    uint32_t headpatmode : 1;  // heading mode 1: the six heading patterns
    uint32_t imevalid : 1;     // the input method's analysis is valid
    uint32_t mddialect : 2;
    uint32_t mdvariant : 1;  // dot headings
    uint32_t mdtip : 1;      // a Markdown tip text
    uint32_t autoindent : 3;
    uint32_t indentspaces : 1;
    uint32_t evflag : 1;     // 492179492 bit 0
    uint32_t cmdflag : 1;    // 214161846 bit 0
    uint32_t mdopts : 2;     // 793506534 bits 16 to 17
    uint32_t undorecord : 1; // set when bit 1 of 1277210639 is clear
    uint32_t headopt : 1;    // 492179382 bit 1
    uint32_t eolextra : 1;   // 10595238 bit 4
    uint32_t htmlopts : 3;   // 517944354 bits 12, 16 and 20
    uint32_t complset : 1;
    uint32_t midmatch : 1;  // completion matches inside words, not only at their start
    uint16_t complopts;
    uint32_t qinmid : 1;  // completion: the typed word may stand inside a word
    HTEXT qinowner;       // completion's scanned copy: the text it was taken from (no reference)
    uint16_t inputconv;  // how typed input is converted (text_conv_input); 0 none
    uint8_t weights[7];  // counting weights W0 to W6, in half characters

    // What the editing view reads (edit/): the caret bounds (logical, unset when equal) and
    // whether the text's type stamps headings with their dates.
    int64_t boundstart, boundend;
    uint32_t headdate : 1;

    // What heading detection reads besides the type: the PDF mode (1 while an own-dialect PDF
    // state is attached), the language class of heading keywords and whether line records
    // may give outline levels (both set by the view's settings).
    uint32_t pdfmode : 2;
    uint32_t langclass : 3;
    uint32_t linerecs : 1;
    // Block kind, comment and string flags and dialect of program blocks (search/blkscan.h), set
    // by the view's settings from the text type's language.
    uint16_t blockword;

    // ---- Frame marks (frame/editframe.h) ----
    uint32_t inview : 1;      // shown in an editor view: the line table keeps layout data
    uint32_t inframe : 1;     // shown in a frame's tab
    uint32_t viewertext : 1;  // a text of a viewer frame
    uint32_t editmode : 1;    // set by the loader for texts that must open editable
    uint32_t lockedfile : 1;  // its file is locked
    uint32_t rdonlyfile : 1;  // its file has the read-only attribute
};

// Bits of the lineflags words.
enum : uint16_t {
    TLF0_KEPTFILE = 0x0010,  // word 0: cleared when the kept file is closed
    TLF0_CRMODE = 0x0020,    // word 0: a lone CR ends a line too
    TLF0_FILERONLY = 0x0100,
    TLF0_WHOLEFORM = 0x1000,  // word 0: the text stands for its whole content
    TLF2_FORVIEW = 0x0060,    // word 2: display-line table of the view in owner
    TLF2_FORTEXT = 0x0080,    // word 2: line table of the text in owner
    TLF2_HASFENCES = 0x0100,
    TLF3_FTPKIND = 0x0007,
};

// Flags of text_insert.
enum : uint32_t {
    TI_WHOLE = 0x80000000u,   // src is a whole text (both sides of its gap) or a whole string
    TI_BYTES = 0x40000000u,   // src is a byte pointer, length in TI_LENMASK
    TI_LFCONV = 0x20000000u,  // a string's lone LF goes in as CR LF (lfmode 0 only)
    TI_LENMASK = 0x0FFFFFFFu,
};

enum { TEXTPOOL_SLOTS = 160 };

struct TEXTPOOL {
    int32_t size;
    int32_t nfree;
    int32_t ipoint;
    TEXTPOOL* next;
    tagTEXT* end;  // end of the slot area
    tagTEXT slots[TEXTPOOL_SLOTS];
};

typedef int (*TEXTHOOKPROC)(HTEXT t, int64_t pos, int32_t len, void* data);

struct TEXTHOOK {
    HTEXT text;
    TEXTHOOKPROC proc;
    void* data;
    TEXTHOOK* prev;
    TEXTHOOK* next;
};

// Pool, handles, references.
void text_poolinit();
void text_module_init();
HTEXT text_alloc();
bool text_ishandle(const void* p);
// True only for the start of a pool slot in use: a freed or misplaced handle is no text.
bool text_islive(const void* p);
HTEXT text_addref(HTEXT t);
int text_free(HTEXT t);
TEXTPOOL* text_poolhead();
void text_pooldump();
void text_showinfo(HTEXT t);
void text_showline(HTEXT t);

// Own lock.
bool text_newmutex(HTEXT t);
void text_lock(HTEXT t);
void text_unlock(HTEXT t);

// Holds a text's own lock for one scope.
struct TextLocked {
    HTEXT t;
    explicit TextLocked(HTEXT t) : t(t) { text_lock(t); }
    ~TextLocked() { text_unlock(t); }
    TextLocked(const TextLocked&) = delete;
    TextLocked& operator=(const TextLocked&) = delete;
};

// Constructors.
HTEXT text_new();
HTEXT text_newdoc();
HTEXT text_newbigdoc();
HTEXT text_newstr(const void* str);
HTEXT text_dup(const void* src);
int text_setstr(HTEXT t, const void* src);
bool text_initbuf(HTEXT t, uint64_t n);

// Emptying and sizing.
void text_empty(HTEXT t, int flags);
void text_empty0(HTEXT t);
void text_clearall(HTEXT t);
void text_freenames(HTEXT t);  // file name, wide name and password freed, nothing else
void text_setsizes(HTEXT t, uint32_t init, uint32_t grow);
void text_reset(HTEXT t, uint32_t init, uint32_t grow);
void text_setrecsize(HTEXT t, uint32_t n);

// Positions and the gap.
int64_t text_len(HTEXT t);
int64_t text_logpos(HTEXT t, int64_t phys);
int64_t text_physpos(HTEXT t, int64_t log);
int64_t text_linestart(HTEXT t, int64_t phys);
int text_movegap(HTEXT t, int64_t phys);
// The gap moved where text_movegap puts it, untold to the views, for a reader that needs the
// bytes there in one piece; text_gapreturn puts it back to the logical start returned before
// anything else looks at the text. -1 when nothing moved.
int64_t text_gapborrow(HTEXT t, int64_t phys);
void text_gapreturn(HTEXT t, int64_t log);
bool text_gapfar(HTEXT t);
bool text_gaptocur(HTEXT t);

// Cursor.
int text_setcur(HTEXT t, int64_t log);
int text_skip(HTEXT t, int64_t n);
int text_rewind(HTEXT t);
int text_gotoend(HTEXT t);
int text_setcurptr(HTEXT t, const char* p);
int64_t text_getcur(HTEXT t);

// Text or string: a `const void*` argument is a text when it points into a pool
// chunk (text_ishandle), else a NUL-terminated string.
const char* text_line(const void* x, int64_t* len);
const char* text_cstr(HTEXT t);

// Edit cores.
int64_t text_makeroom(HTEXT t, int64_t phys, uint64_t n);
int64_t text_insert(HTEXT t, const void* src, uint32_t flags);
int64_t text_delete(HTEXT t, int64_t n);
int64_t text_cut(HTEXT t, int64_t phys, int64_t n);
bool text_editable(HTEXT t);
// A text no one watches (no view, undo, line table, procedure or hook), as a load fills it:
// its content may change under it without a notice.
bool text_quiet(HTEXT t);
// A quiet t gets from's content by taking its buffer (from gets t's old one): no byte is
// copied. The cursor goes to the start. False, nothing changed, when t is not quiet.
bool text_takecontent(HTEXT t, HTEXT from);

// Change hooks and the change notification (phase 0 after an insertion, 1 before a
// deletion, 3 after it; line carries the line-table slot from phase 1 to phase 3).
TEXTHOOK* text_addhook(HTEXT t, TEXTHOOKPROC proc, void* data);
void text_delhook(TEXTHOOK* hook);
void text_notify(HTEXT t, int64_t phys, int64_t n, int phase, int64_t* line);

// Restricted range.
int text_restrict(HTEXT t, int flags);
int text_unrestrict(HTEXT t);
int text_restrict_set(HTEXT t, int state);
int64_t text_rangestart(HTEXT t);
int64_t text_rangeend(HTEXT t);
int64_t text_viewstart(HTEXT t);
int64_t text_viewend(HTEXT t);
bool text_istop(HTEXT t);
