// Completion requests: a command, a key or a view timer asks qin_build for candidates; the
// request record goes to the collector (on its thread or at once) and comes back to the UI
// thread through qin_finish, which sorts the list, adds the typed word's lines and shows the
// popup. At most one collection runs; the UI thread does not touch a request while the
// collector has it.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;

struct QINREQ {
    HTEXT list;        // the candidate list; freed with the request
    HTEXT text;        // the source text (one reference)
    HVIEW view;        // the target view; null when it is gone or the request was abandoned
    const char* wordptr;  // the word inside the source text's buffer
    const char* lineptr;  // the start of its line
    char* word;        // the word to complete, without a markup prefix
    char* rawword;     // the word with its stripped prefix, else null
    char* kana;        // the reading form: the composition in half-width form, or a romaji word's kana
    HTEXT readings;    // readings of the converted segments after the composition, one per line
    HTEXT objtype;     // the object's type before "." or "->", else null
    uint32_t prefix;   // "<", "/" or "\\" just before the word, else 0
    uint32_t prefix2;  // the character before prefix ("\\" before "<", "<" before "/")
    HTEXT folder;      // folder for file-name completion in a path field
    uint64_t wordlen;
    uint64_t pos;      // the word's position in the target view's text
    uint64_t len;      // its length there (0: no word)
    uint32_t started;  // clock reading at the request
    uint32_t kind;     // document kind of the source text
    uint32_t listid;   // the view's role identifier (a history list to offer)
    int32_t count;     // candidates written so far
    uint32_t done;     // paragraphs examined with an analysis
    uint32_t total;    // paragraphs visited
    int32_t cut;       // the limit at which collection was cut off
    uint32_t flags;    // QRQ_ bits
    // The collector's work fields.
    uint32_t scanline;
    uint64_t scanend;
    uint32_t scankind;
    void* wordtree;
};

// Request flags.
enum : uint32_t {
    QRQ_COMPOSING = 1u << 0,
    QRQ_KANA = 1u << 1,
    QRQ_COMPREQ = 1u << 2,
    QRQ_EXPLICIT = 1u << 3,
    QRQ_THREADED = 1u << 4,
    QRQ_INCOMPLETE = 1u << 5,
    QRQ_PATHFIELD = 1u << 7,
    QRQ_STATUS = 1u << 8,
    QRQ_QUIET = 1u << 9,
    QRQ_NOTHING = 1u << 11,
    QRQ_NOWORD = 1u << 12,
    QRQ_WHOLE = 1u << 14,
    QRQ_HANDBACK = 1u << 16,
    QRQ_FINDFIELD = 3u << 17,
    QRQ_ANNOUNCE = 1u << 19,
    QRQ_DESCRIBE = 1u << 20,
    QRQ_OTHERSOURCE = 1u << 21,
    QRQ_SILENT = 1u << 22,
    QRQ_PASS80 = 1u << 23,
    QRQ_ALWAYSTHREAD = 1u << 24,
    QRQ_PASS400 = 1u << 25,
    QRQ_CLASS = 1u << 26,
    QRQ_FINDTEXT = 1u << 27,
    QRQ_FILES = 1u << 28,
};

// qin_build flags.
enum : uint32_t {
    QB_EXPLICIT = 0x1,
    QB_STATUS = 0x2,
    QB_QUIET = 0x4,
    QB_NOWORD = 0x8,
    QB_WHOLE = 0x10,
    QB_WORDRANGE = 0x20,
    QB_DESCRIBE = 0x40,
    QB_PASS80 = 0x80,
    QB_RANGETHREAD = 0x100,
    QB_ANNOUNCE = 0x200,
    QB_PASS400 = 0x400,
    QB_FINDTEXT = 0x800,
    QB_KEEPSOURCE = 0x10000,
    QB_FFIND = 0x20000,
};

// Document kinds.
enum : uint32_t { QK_CFAMILY = 30474342, QK_HTML = 399648, QK_TEX = 26124, QK_FLAG3 = 3, QK_PLAIN = 21001 };

// Asks for candidates for the word at the view's caret; 1 when a request was started.
int qin_build(HVIEW v, int flags);
// The request qin_build would start (its refusals and word rules applied), or null.
QINREQ* qin_make_request(HVIEW v, int flags);
// Runs the collector on its thread or inline.
void qin_start_collect(QINREQ* req, HVIEW v);
// A collection ended (UI thread; from a stopped collector with view null): sorts, adds the
// typed word's lines, shows or hands back, frees the request.
void qin_finish(QINREQ* req);
// 1 when no collection runs (after waiting up to 30 x 100 ms with wait).
int qin_wait_collector(int wait);
// The search text of the global search conditions ("" without one) and, through flags, their
// search flags; with ffind only when the flag word has 0x20000 and the text begins with a
// letter or digit.
std::string qin_search_text(bool ffind, uint32_t* flags = nullptr);
// Appends the "q:imeja" lines of the request's reading.
void qin_put_imeja(QINREQ* req);
void qin_req_free(QINREQ* req);
// The view's WM_ASYNCNOTIFY 12137: the request came back from the collector.
void qin_collected(HVIEW v, QINREQ* req);
// A view is going away: waits for a collection it runs, and leaves a request for it unshown.
void qin_view_gone(HVIEW v);
// Commands.
int qin_cmd_complete(HVIEW v);        // flags 3
int qin_cmd_complete_quiet(HVIEW v);  // flags 7

// The collector (one thread at a time): the stop flag, and the hand-over of a finished
// request to the UI thread (posts 12137 to the view, or finishes a request nobody waits for).
extern std::atomic<int> qin_collect_stop;
// Raises (1) or lowers (0) the stop flag, and with it the input method's background stop.
void qin_set_collect_stop(int on);
void qin_collect(QINREQ* req);
void* qin_collect_thread(void* req);
void qin_collect_handover(QINREQ* req);
