// What the text core tells and asks the layers above it. They register at start-up
// (app/roads.cpp); the text knows none of them by name. With nothing registered a text acts as
// one with no views, windows or features: every notice goes nowhere and every question gets the
// answer such a text needs.
#pragma once
#include <cstdarg>
#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>

#include "text/text.h"

struct LINEREC;
struct tagWND;
typedef tagWND* HWND;
struct WORDSEG;

// ---- Change notices ----

// One watcher of every text. Each member may be null. After an edit the text's own undo log,
// change hooks, marks and line table are brought up to date first; then the watchers are told,
// in the order they were added.
struct TEXTWATCHER {
    // n bytes were inserted at phys (phase 0), are about to be deleted there (1), or were (3).
    void (*changed)(HTEXT t, int64_t phys, int64_t n, int phase);
    // The gap split the line at phys, or left a line it had split: it is laid out anew.
    void (*relaid)(HTEXT t, int64_t phys);
    // The text was emptied: what hung on its content goes.
    void (*emptied)(HTEXT t);
};

// Adds a watcher (kept by address, never copied); 0 when the list is full.
int text_watch_add(const TEXTWATCHER* w);
void text_watch_remove(const TEXTWATCHER* w);

void text_tell_changed(HTEXT t, int64_t phys, int64_t n, int phase);
void text_tell_relaid(HTEXT t, int64_t phys);
void text_tell_emptied(HTEXT t);

// ---- Services ----

// The questions and requests of text/ that the layers above answer. Each is set once at start-up,
// before a second thread exists; an unset one gets the answer given beside it.
struct TEXTROADS {
    // May the text shown in the view be edited through it? (1)
    int (*can_edit_view)(HVIEW v);
    // The caret of the view follows its text's cursor. (nothing)
    void (*caret_sync)(HVIEW v);
    // The text a view shows, for tables sized from their view. (none)
    HTEXT (*view_text)(HVIEW v);
    // Adds a zero-ended UTF-16 string to r as a PDF string, a text string with its mark when
    // bom is set. (nothing)
    void (*pdf_wstring)(HTEXT r, const uint16_t* w, int bom);
    // May the text be edited, through the view when there is one? (1 unless read-only)
    int (*can_edit_text)(HTEXT t, HVIEW v);
    // The view is painted anew. (nothing)
    void (*view_redraw)(HVIEW v);
    // Whether the view interprets the tags of its text. (0)
    int (*view_markup)(HVIEW v);
    // Where the view's line-break rules end a row of the len bytes from phys: a length, 0 for no
    // break found. (0)
    int64_t (*view_break)(HVIEW v, int64_t phys, int64_t len);
    // The view's caret as a logical position. (0)
    int64_t (*caret_offset)(HVIEW v);
    // The view's selection mode (0: none) and its ends as logical positions. (0)
    uint32_t (*sel_mode)(HVIEW v);
    int64_t (*sel_start)(HVIEW v);
    int64_t (*sel_end)(HVIEW v);
    // The inline tag at p, its length in len; ruby (when not null) 1 for the start of a ruby
    // reading, -1 for its end, else 0. 1 for a tag. (0: no tags)
    int (*tag_at)(HTEXT t, const char* p, int64_t* len, int* ruby);
    // The heading level of the line at phys, 0 for none. (0)
    int (*heading_level)(HTEXT t, int64_t phys);
    // The line record of line n with the input method's word segments, null when it has none.
    // (null)
    LINEREC* (*para_analysis)(HTEXT t, int64_t n);
    // The word segment holding the logical position, its line record in rec; null for none.
    // (null)
    WORDSEG* (*segment_at)(HTEXT t, int64_t pos, LINEREC** rec);
    // A line record's content changed (null: past the table's end). (nothing)
    void (*line_edited)(HTEXT t, LINEREC* rec);
    // A message box of the text formatted from fmt, with the buttons of flags (0: OK); the button
    // taken. (nothing)
    int (*msgbox_va)(const char* fmt, va_list ap, uint32_t flags);

    // Saving:
    // the code a save-as dialog chooses for the text, 0 when cancelled. (0)
    uint32_t (*save_code_dialog)(HTEXT t);
    // the backup mode of the system settings (0: none), and the backup folder setting. (none)
    uint32_t (*backup_mode)();
    std::string (*backup_folder)();
    // whether the system settings ask for a save's result on the status line. (0)
    int (*show_save_result)();
    // a text that came out of an archive goes back into it; 1 when saved. (0)
    int (*archive_save)(HTEXT t);
    // the saved bytes [from, to) of a text with an FTP source are queued for upload (load: from
    // the file). (nothing)
    int (*upload)(HTEXT t, int64_t from, int64_t to, int load);
    // a PDF text's main text takes the save code; *copy may get the converted copy to write
    // instead. 1 when the text can be written. (1)
    int (*pdf_prepare_save)(HTEXT t, HTEXT* copy);
    // the PDF text's edit region converted between UTF-8 and the internal code. (0)
    int (*pdf_recode)(HTEXT t, int todecode);

    // Backups (ZIP archives of the text's generations). (no archive opens)
    HTEXT (*zip_open_backup)(const void* path);
    HTEXT (*zip_member_list)(HTEXT zip);
    HTEXT (*zip_entrylist)(HTEXT zip);
    // the member at the entry list's cursor into out, which keeps its own name.
    int (*zip_extract_keepname)(HTEXT zip, HTEXT out);
    int (*zip_add_entry)(HTEXT zip, HTEXT datesrc, const void* content, const void* name, HTEXT extra);
    int (*zip_rename_member)(HTEXT zip, const void* newname);
    // A new text of t with its line ends converted as the frame converts a loaded document
    // (126: CR LF, 438: CR), or null. (null)
    HTEXT (*load_newlines)(HTEXT t, uint32_t code);
    // The file-name extension of the text's type, with its dot. ("")
    const char* (*text_ext)(HTEXT t);
    // Opens the file in the editor. (nothing)
    void (*open_file)(const char* path);
    // Puts [start, end) of the text on the clipboard. (nothing)
    int (*clip_set)(HTEXT t, int64_t start, int64_t end, uint32_t identifier, uint32_t flags);

    // Object texts: a new one of a kind a layer above makes (tobj_create), and the commands
    // and queries the text's own procedure leaves to the layers above. (null, 0)
    HTEXT (*make_object)(uint32_t kind);
    intptr_t (*object_command)(HTEXT t, uint32_t cmd, intptr_t arg);
    intptr_t (*object_query)(HTEXT t, uint32_t q, intptr_t arg);
    // A macro function called with n arguments (args[0] the first, read downwards). (0)
    intptr_t (*call_macro)(uint64_t fn, int n, const intptr_t* args);
    // The configuration folder's log file of the id, a new path text. (null)
    HTEXT (*log_path)(uint32_t id);
    // The n bytes go into the view at its caret as data of the mode (as pasted), its redraw
    // held until they are in; 1 when inserted. (0)
    int (*view_paste)(HVIEW v, const char* bytes, int64_t n, uint32_t mode);
    // What the text's type says its content is (markup/textstyle.h). (0)
    uint32_t (*content_kind)(HTEXT t);
    // An information item of a view (edit/viewinfo.h). (0)
    int64_t (*view_info)(HVIEW v, uint32_t id);
    // Protected texts: the CRC-32 of n bytes from the register init (html/zip.h), the
    // passwords of the open documents as a new list text, and the property dialog that asks
    // for one (ui/propdlg.h). (0, null, 0: cancelled)
    uint32_t (*crc32)(const void* bytes, int64_t n, uint32_t init);
    HTEXT (*passwords)();
    int (*prop_dialog)(HTEXT data, const void* title, const void* description, HTEXT options);
    // A view operation is posted to the view's window. (nothing)
    void (*view_post_op)(HVIEW v, uint32_t op);
    // A view's kind and window. (0, null)
    uint32_t (*view_kind)(HVIEW v);
    HWND (*view_window)(HVIEW v);
    // A plain text shown as a menu: the check mark of its item id, set or read. (0)
    int (*menu_check)(HTEXT t, uint32_t id, int on);
    intptr_t (*menu_checked)(HTEXT t, uint32_t id);

    // The regular expression engine (markup/re.h). (no expression compiles)
    REGEX* (*re_new)(const char* pattern, uint32_t options, uint32_t flags, uint32_t extra);
    int (*re_update)(REGEX* re, const char* pattern, uint32_t options, uint32_t flags);
    const char* (*re_search)(REGEX* re, const char* start, int64_t len, uint32_t flags, int64_t* mlen);
    void (*re_tags_shift)(REGEX* re, const char* lo, const char* hi, int64_t delta);

    // Freeing a text, in this order:
    // a mail text's own file, reloaded, goes back to its mailbox (discard: whole). (nothing)
    void (*mail_release)(HTEXT t, int discard);
    // The input method lets go of the text. (nothing)
    void (*ime_detach)(HTEXT t);
    // A compiled expression (also the one kept on the text). (kept: none is made unset)
    void (*regex_free)(REGEX* re);
    // Whoever names the text without a reference forgets it. (nothing)
    void (*text_gone)(HTEXT t);
    // The Markdown attributes of a line. (kept: none is made without the Markdown layer)
    void (*paraattr_free)(PARAATTR* pa);
    // A history list's text goes back to its list. (nothing: none is opened unset)
    void (*hist_close)(HTEXT list);

    // A key table asked for its key list writes the keys beside the commands. (nothing)
    void (*keylist_annotate)(HTEXT list, HTEXT table, int mode);
};
extern TEXTROADS text_roads;

// Calls a road, or gives `unset` when it is not set.
template <class R, class... A, class... B>
inline R text_road_or(std::type_identity_t<R> unset, R (*f)(A...), B&&... args) {
    return f ? f(std::forward<B>(args)...) : unset;
}
template <class R, class... A, class... B>
inline void text_road(R (*f)(A...), B&&... args) {
    if (f) f(std::forward<B>(args)...);
}

// Through the message box road (the status line is base's service).
void text_message(const char* fmt, ...);
