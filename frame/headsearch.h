// Heading search over files: the dialog "見出し検索" looks for a heading title in its document
// and in the other files of the document's folder. A worker thread walks the folder one file a
// step and queues result lines; a 100 ms dialog timer moves them into the result list, each line
// once. Result line: title (partial mode only, else empty), TAB, file name, TAB, line number,
// TAB, full path.
// Threads: the UI thread owns the dialog, the list and the state's lifetime; the worker touches
// only the folder walk, its own work text and the queue (under one recursive mutex for all
// dialogs). The heading word is copied into the state before a worker starts; cancel and the
// worker handle are atomic.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagWND;
typedef tagWND* HWND;
struct HEADSEARCH;

// Frame identity of the dialog (one at a time).
constexpr uint32_t HEADSEARCH_ID = 627253816;
// Queue operations.
enum : uint32_t {
    HSQ_APPEND = 1444,
    HSQ_WAITING = 9530192,
    HSQ_MOVE = 10665476,  // also the dialog's command for a new search
    HSQ_FREE = 250829861,
};
enum : int { HS_TIMER_QUEUE = 101, HS_TIMER_RESTART = 102, HS_TIMER_MS = 100 };
// Controls of the dialog.
enum : int { HS_ID_WORD = 30200, HS_ID_PARTIAL = 30201, HS_ID_LABEL = 30202, HS_ID_LIST = 30203 };
// Bit of the global option word that keeps the partial choice.
constexpr uint32_t HS_OPT_PARTIAL = 0x40;

// Where a matching heading's line goes: the result list on the UI thread, the queue on the
// worker.
typedef void (*HSRECEIVER)(HEADSEARCH* s, const char* line);

struct HEADSEARCH {
    HWND dialog = nullptr;
    uint32_t partial = 0;        // bit 0: the title contains the word
    int started = 0;             // the worker has been started for this search
    std::string pattern;         // folder joined with "*.*"; empty when none
    void* listing = nullptr;     // the open folder listing
    int pass = 0;                // 0: files with the document's extension, 1: the others
    int restart = 0;             // the listing must be (re)started
    std::string ext;             // the document's extension (with its dot; empty when none)
    std::string word;            // the heading word, copied before the worker starts
    std::atomic<int> cancel{0};
    std::atomic<void*> worker{nullptr};  // cleared by the worker as it ends
    std::string queue;           // lines waiting for the UI thread (guarded)
    HTEXT results = nullptr;     // the result list text the dialog shows (not owned)
    HTEXT document = nullptr;    // the text the dialog was opened for
    HSRECEIVER receive = nullptr;  // null: list_add_once
};

// Opens the dialog for a document; nothing when one is open already. 1 when a result was
// chosen and opened.
int headsearch_dialog(HTEXT document);
int64_t headsearch_hook(HWND w, uint32_t msg, uint64_t wparam, int64_t lparam, void* state);
// The worker's body (also callable on the calling thread by tests).
void headsearch_thread(HEADSEARCH* s);
// One step of the folder walk over at most one file; 1 to go on.
int headsearch_step(HEADSEARCH* s, const char* word);
// Queue access by operation (HSQ_): HSQ_WAITING answers 1 when lines wait.
int headsearch_queue(uint32_t op, HEADSEARCH* s, const char* line);
// With finished 0: cancel and wait for the worker (every 100 ms); then free the queue, close
// the listing and reset the state (all but document and results).
void headsearch_stop(HEADSEARCH* s, int finished);
// Starts the worker thread for the state's pattern; 0 when it could not start.
int headsearch_start(HEADSEARCH* s);
// The caret line of the dialog's heading field.
std::string headsearch_word(HWND dialog);

// Adds the matching headings of one text to the search's results (through its receiver).
void heading_search_text(HEADSEARCH* s, HTEXT text, const char* word);
// The line's position in the result list when there, else appends it with a line end and
// answers the list's start (0); -1 without a list.
int64_t list_add_once(HEADSEARCH* s, const char* line);
