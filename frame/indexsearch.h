// The dialog "索引から検索" over a document's index terms, and the index text of a book grouped
// under the kana rows of the terms' readings.
#pragma once
#include <cstdint>
#include <string>

struct EDITFRAME;
struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct tagWND;
typedef tagWND* HWND;

// Buttons and answers of the dialog.
enum : uint32_t {
    IXS_JUMP = 494260,
    IXS_PVR = 21546,
    IXS_ALPHA = 2260513,
    IXS_KATA = 515233,
    IXS_HIRA = 385561,
    IXS_KANJI = 18540945,
    IXS_OK = 551,
    IXS_CANCEL = 183735408,
};
// The dialog record's keys and the list hook's operations.
enum : uint32_t { IXS_SEEN = 94994942, IXS_POST = 551480644, IXS_COMMAND = 4360 };

// Runs the dialog; the conditions record (may be null: the global search conditions) gets the
// chosen term as its search text. 1 when a term was taken.
int index_search_dialog(EDITFRAME* frame, HVIEW view, HTEXT cond);
// The list's hook: view operations only; data is the dialog record.
int64_t index_list_hook(HWND w, uint32_t msg, uint64_t wparam, int64_t lparam, void* data);
// The index text of the document view's text for a book (terms, TAB, pages); null without a
// view.
HTEXT book_index_text(HVIEW view);
// Sorts the index text by reading and puts the kana-row heading lines in; the text's content is
// replaced. reading: the reading of a term (null: the input method's dictionaries).
typedef std::string (*IXREADINGPROC)(const char* term, int64_t len);
void book_index_group(HVIEW view, HTEXT index, IXREADINGPROC reading = nullptr);
