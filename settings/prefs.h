// The runtime options: the environment preferences of the system record, copied into one
// process-wide structure that the running system reads instead of the record.
//
// cfg_prefs_load fills it at start-up and after every re-apply of the settings; nothing
// reads the record's preferences in between. Reading a preference that has a default
// stores the default into the record when the key is missing, so after one load the
// record holds every defaulted key. UI thread only; no lock.
//
// Each member holds one key's stored result: the bits that the load keeps, with the bits
// marked inverted stored as off flags, and the transforms named beside it. Bit n is the
// bit of weight 2^n. Members that hold text are terminated and cut at a character.
#pragma once
#include <cstddef>
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;

// Bits of ENVOPTS::optflags: option flags that the load sets or clears whatever the
// record holds; their owners change them at run time.
enum : uint32_t {
    ENVOPT_SUBMENUS = 0x1,   // set: menu rows open submenus
    ENVOPT_IIF1 = 0x2,       // cleared by the load of 11994
    ENVOPT_IIF2 = 0x4,       // cleared by the load of 11994
    ENVOPT_QKFUNC = 0x8,     // set by the load of 1046708427
    ENVOPT_DSPSML = 0x10,    // cleared by the load of 274549008
    ENVOPT_PRBRC = 0x20,     // set by the load of 27716907
    ENVOPT_WINF = 0x40,      // set by the load of 1085262
    ENVOPT_QKNAME = 0x80,    // set by the load of 1047055721
    ENVOPT_BOARD = 0x100,    // the board file path 4061020 has a value
};

// The reference screen resolution in dots per inch, set by the load when still 0.
constexpr uint32_t ENVOPTS_DPI = 96;

// The application options that decide whether typed input is processed at once, and how long
// the view waits after typing before it builds completion candidates.
struct INPUTAPP {
    int64_t allimmediate;      // nonzero: all input immediate
    int32_t delayms;           // the input delay in milliseconds; 0: the default
    uint8_t nonpaneimmediate;  // views that are no pane views are immediate
    uint8_t modeimmediate;     // views with input-mode bits are immediate
};

// Keys of the input options ("RSKDLY", "RSKIMM").
enum : uint32_t {
    PREF_INPUT_DELAY = 1120822729,  // the input delay in milliseconds
    PREF_INPUT_IMMEDIATE = 1120829233,  // bit 0 all input, bit 2 no pane views, bit 3 input-mode views
    PREF_DERIVED_IN_DOCS = 205945311,   // "CNVDOC" bit 0: converted copies go into the document folder
};

struct ENVOPTS {
    // What the window-system emulation reads.
    uint8_t msgtrace;        // 1085262 bit 3: every dispatched message goes to the trace text
    uint8_t opennewwindow;   // 24777 bit 0: files opened by the system open in a new window
    uint8_t opennewwindow2;  // 24777 bit 1: the same; also the state query 24777's answer
    uint8_t qinctrlpn;       // 31134039 bit 3: Control+P and Control+N move in the completion popup
    uint8_t caretblinkoff;   // 165246 non-zero: the caret does not blink
    // GetSysColor 1, 2, 4 and 9: button shadow 207155956, highlight 207155960, face
    // 207155954 and text 5754332.
    uint32_t syscolor[4];
    // The fixed status colours of mail list lines (own files, and flags 0x8000, 0x4000 and
    // 0x10000); no key feeds them.
    uint32_t statcolor[4] = {0x808080, 0x008000, 0x800080, 0x606060};

    uint32_t optflags;  // ENVOPT_ bits
    uint32_t dpi;       // reference resolution (ENVOPTS_DPI); no key feeds it
    // The application's option word: no key feeds it and no load touches it; its owners set
    // their bits at run time (0x40 partial heading search, 0x2000 a frame keeps going without
    // documents, bit 25 saving as a record document, bit 29 changed files not asked about).
    uint32_t appopts;
    // The user-interface state word: no key feeds it and no load touches it. Start-up sets bit 1
    // (0x2, the about dialog then offers the configuration folder); 0x20 and 0x40 keep the status
    // popup from timing out.
    uint16_t uistate;

    uint32_t key;            // 14461 the key-assignment set; 0 becomes 30146
    uint32_t addkey;         // 67385725 bits 0, 1
    uint8_t keyf;            // 520602 low byte
    uint32_t keyalt;         // 674694164 bit 0
    uint32_t csrvxy;         // 214180441 bit 0
    uint8_t mouspe;          // 812259509 low byte
    uint8_t mouspw;          // 812259527 low byte
    uint32_t csrsel;         // 214175856 bits 0-1
    uint32_t mousel;         // 812259120 bits 0-1
    uint32_t mousef;         // 812259114 bits 0, 4, 5
    uint32_t clhist;         // 201939536 bits 0-1
    uint8_t tiphlp;          // 1225197376 low byte
    int32_t fonth;           // 10796408 the interface base size in tenths; 0 becomes 90
    uint32_t sfont;          // 32212604 bit 0: the user's interface font is on
    uint32_t sfonls;         // 1159653475 bit 0
    char fonls[32];          // 10796131 face name
    int32_t fonlsh;          // 388660724 tenths; 0 becomes 90
    uint32_t cmenuf;         // 203485722 bit 8
    uint32_t wimef;          // 39068106 bits 0-2, 8, 9, 10
    uint16_t popupkeys[7];   // 31133966, 31134580, 1120843046, 1120840616, 1120842291,
                             // 31133938, 31134315: the 4-bit codes of the popup strokes
    uint32_t rskfo;          // 31134039 bits 1, 2, 3, 9, 10, 11, not 16, 17
    uint8_t rskzh;           // 31134752 low byte
    char wdic0[64];          // 38829591 first field
    uint32_t yximef;         // 1552402122 not 4, not 5
    uint8_t qin_automax;     // completion-popup state: 255 by 1552402122, 0 by 865230 bit 11
    uint8_t qin_wordmin;     // completion-popup state: 0 by 1552402122
    uint8_t qin_wordmax;     // completion-popup state: 255 by 1552402122
    uint32_t qinopt;         // completion option word: 31134039 bits 3-6; bits 9-12 from 865230 bits 8, 1, 2, 3
    INPUTAPP inputapp;       // PREF_INPUT_DELAY (negative as 0), PREF_INPUT_IMMEDIATE bits 0, 2, 3
    uint32_t cnvdoc;         // PREF_DERIVED_IN_DOCS bit 0
    int32_t wainw;           // 38690015 whole
    uint32_t iif;            // 11994 bit 0
    uint8_t rsvcx;           // 31148196 low byte; below 5 becomes 50
    uint8_t rsvcy;           // 31148197 low byte; 0 becomes 12
    int32_t rsvsp;           // 31148764 measure
    int32_t rsvspx;          // 1121355528 measure
    uint32_t rsvf;           // 865230 bits 0-3, 4 always set, not 7, 8, 9, 10, not 16
    char rsvfo[32];          // 31148295 when 865230 bit 8
    uint8_t rsvfh;           // 31148288 low byte when 865230 bit 8
    uint8_t imekey;          // 566278333 non-zero
    uint8_t imecy;           // 15729685 low byte; 0 becomes 12
    uint8_t imesp;           // 15730252 measure, low byte
    uint32_t imef;           // 436938 bits 0-8, 20, 24, not 17, 18, 19; bit 9 only with bit 6 or 7
    char imefo[32];          // 15729783 when 436938 bit 24
    uint8_t imefh;           // 15729776 low byte when 436938 bit 24
    uint32_t qkfunc;         // 1046708427 bits 8, 10-11
    uint8_t asave;           // 2568173 low byte
    uint32_t roopen;         // 1114306178 bit 0
    uint32_t resume;         // 1097703401 bits 0-1
    int32_t resmax;          // 1097692620 whole
    int32_t chkbig;          // 195351595 text: 0 when missing, else its integer; 0 becomes -1
    uint32_t openf;          // 25947726 not 0, 1, not 4, 8, 12
    uint32_t chknew;         // 195367019 bit 0
    uint8_t fhist;           // 10463312 low byte
    uint32_t ofn;            // 19670 bits 0-2
    uint32_t backup;         // 122766964 bits 0-3
    uint32_t clnul;          // 5617632 bit 8
    uint32_t tsmode;         // 1241862341 not 0
    uint8_t widapf;          // 1406027094 low byte; below 10 becomes 60
    uint32_t aform;          // 1979653 bits 0-1
    uint32_t cpnsel;         // 208950384 bit 0
    uint32_t pascur;         // 970029558 bit 0
    uint32_t delsel;         // 250847472 bits 0-2
    uint32_t tspjmp;         // 1241996164 bit 0
    uint32_t atform;         // 94358533 bits 0-1
    uint32_t scrjmp;         // 1154749444 bits 0-2 (1 stored as 2), 8
    uint32_t schmat;         // 1154286344 bits 0-1
    uint8_t schget;          // 1154278712 low byte
    uint32_t schvzt;         // 1154298908 bit 0
    uint32_t vzes;           // 1060327 bit 0
    uint16_t schf;           // 890646 low 16 bits
    uint32_t olf;            // 19878 bits 0, 1, not 2, not 16
    int32_t cystat;          // 224301368 whole
    uint32_t oljmp;          // 25767556 bit 0
    uint8_t scracs;          // 1154737423 low byte
    uint8_t scracn;          // 1154737418 low byte
    uint32_t csrpg;          // 5949223 bit 0
    uint32_t dspsml;         // 274549008 bit 0
    uint8_t scmupr;          // 1154530530 low byte
    int32_t scmlow;          // 1154518835 whole
    uint32_t scrlow;         // 1154752115 bits 0-1, 8
    uint32_t colcsr;         // 207157230 whole
    char imeen[80];          // 15729746 first field (an input-source identifier)
    char imeja[80];          // 15729913 first field (an input-source identifier)
    uint32_t colcrm;         // 207157189 colour
    uint32_t colchd;         // 207156820 colour
    uint32_t colcfn;         // 207156758 colour
    uint32_t referf;         // 1097076318 not 1
    uint32_t coldir;         // 207158166 colour
    uint32_t colro;          // 5754903 colour
    uint32_t colbin;         // 207155570 colour
    uint32_t colsys;         // 207178183 colour
    uint32_t sdif;           // 891978 bit 0
    uint8_t toolv;           // 34312054 equals 1033580
    int32_t tabpos;          // 1211117743 whole
    int32_t tabpot;          // 1211117744 whole
    uint32_t tabf;           // 934494 not 0, 1, 2, bits 3-5 (a number), 8-9
    uint32_t winf;           // 1085262 bits 0-6, not 7, 9-12, 16-18 (a number)
    uint32_t fpdf;           // 300822 bits 0, 1, 4, 8-10 (a number)
    char pdfgss[32];         // 974466991 first field
    char pdfmnc[32];         // 974474571 first field
    char pdfbld[32];         // 974460244 first field
    uint32_t html2f;         // 517944858 bits 0, 8: HTML2F_ bits
    uint32_t savef;          // 31988058 bit 0, not 1
    uint32_t oladd;          // 25755556 bit 0
    uint32_t oladdw;         // 927200039 bit 0
    uint8_t prstb1;          // 27739010 is 1
    uint8_t prstb2;          // 27739010 is 2
    uint32_t printfl;        // 998130678 bit 0
    uint32_t prtit;          // 27739928 bits 1-2
    uint32_t prmnb;          // 27731018 bits 0, 1, 2, 8
    uint32_t prtlb;          // 27740018 bits 1, 2
    uint32_t mulsyn;         // 821917634 bit 0
    uint32_t jmpnew;         // 627261611 bit 0
    char qkname[80];         // 1047055721 first field: the stored start-up command line
    uint32_t hlpmnu;         // 504648669 not 0, not 8
    uint32_t colztx;         // 207187080 colour
    uint32_t colzvs;         // 207187147 colour
};

// Bits of ENVOPTS::html2f (the HTML output options).
enum : uint32_t {
    HTML2F_OPEN = 0x1,           // open HTML output with the system opener after writing
    HTML2F_CLOSE_TITLED = 0x100, // first close the windows titled by the system record's text
};

// The runtime options (ENVOPTS), zero at start.
extern ENVOPTS cfg_prefs;

// The application's option word and its setter (run time only; never saved).
uint32_t app_option_word();
void app_set_option_word(uint32_t w);
// 1 when converted copies of texts go into the document folder instead of beside their text.
int app_derived_in_doc_folder();
// The user-interface state word and its setter (run time only; never saved).
uint16_t app_ui_state();
void app_set_ui_state(uint16_t w);

// Copies every preference of the record into cfg_prefs, storing the defaults of missing
// defaulted keys into the record, and builds the completion popup's key map. Null does
// nothing.
void cfg_prefs_load(HTEXT rec);
// The completion popup's key map from the last load: lines of a key stroke, a TAB and an
// action's name. Null before the first load; owned here (valid until the next load).
HTEXT cfg_qin_keymap();
// The 4-bit value of a popup key stroke ("{DOWN}", "+{Enter}", ...); 0 for an unknown one.
uint32_t cfg_qin_stroke(const char* name);

// A measure in tenths times the unit: a decimal with one fraction digit (str_atofix10);
// a last character "L" or "C" (either case) multiplies it by win_ui_size_px and 8 or 4.
// The first field of a text or string; null gives 0.
int32_t cfg_measure_px(const void* text);
// Deletes from the record every key that an environment item line names, so each
// environment preference falls back to its default at the next load.
void cfg_env_clear_items(HTEXT rec);
// The first field of the text or string into the buffer of size bytes, cut at a whole
// character and terminated; a null text leaves the buffer empty. Returns the buffer.
char* str_copyfield0(char* buf, const void* text, size_t size);
