// What the editor asks of the mail store and the filer: the open and save dialogs, the memo box
// and the trash, the status column of a list, the attachment parts of a message, the auto-save
// box. The mail layer sets these at start-up (app/roads.cpp); the editor knows it by none of its
// names. Each is set once, before a second thread exists; an unset one gets the answer beside
// it, which is what the editor does when no dialog, mailbox or part is there.
#pragma once
#include <cstdint>
#include <string>

#include "text/roads.h"  // text_road_or, text_road

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct tagWND;
typedef tagWND* HWND;

// The fields of a chooser request (a record) that the property lists fill.
enum : uint32_t {
    FILER_MODE = 328,          // 9272 a file, 95297 a base folder, 388556550 a folder
    FILER_TITLE = 34038581,
    FILER_NAME = 10732649,     // the initial file name
    FILER_START = 494260,      // the start path
    FILER_MASK = 608519,       // ";"-separated patterns
    FILER_FLAG = 136704049,
    FILER_BASE = 388556550,    // the base folder
    FILER_MAILBOX = 16944,
    FILER_PATH = 9272,         // the answer
};
// The kind the open-text box asks for: a file to open.
constexpr uint32_t FILER_OPEN_KIND_TEXTBOX = 720770;

// The auto-save box: its folder, the object kind that makes it when missing, and the mailbox
// properties the editor sets on it.
constexpr uint32_t TK_ASAVEMBX = 292037;
constexpr char MBX_ASAVE_PATH[] = "qkcfg://autosave.mbx";
enum : uint32_t {
    MBXP_OPENNOW = 750840240,  // special box; as a command: refresh and wait until loaded
    MBXP_SORT = 906572,        // view kind and order of the list
    MBXP_UPDATES = 747911,     // update-bracket nesting opened from outside
    MBXSORT_NEWEST = 32864171, // newest message first
};

struct MAILROADS {
    // Dialogs. The open command of the kind for the view (which may be null). (0)
    int (*open_command)(HVIEW v, uint32_t kind);
    // A modeless filer box over the text's folder. (null)
    HWND (*open_text_box)(HTEXT text, uint32_t kind);
    // A filer window on the text's folder searching for the word at its cursor. (nothing)
    void (*open_at)(HTEXT text);
    // One of the filer's dialogs for a request; 1 when a path was chosen. (0)
    int (*open_dialog)(HTEXT request);
    // The path chosen to save the text, of a save request, of a folder request; a new text.
    // (null: cancelled)
    HTEXT (*prompt_save_as)(HTEXT text);
    HTEXT (*prompt_save_as_ex)(HTEXT request);
    HTEXT (*prompt_folder_name)(HTEXT request);
    // The filer or the program launcher as a tool window on the path. (null)
    HWND (*new_tool)(uint32_t kind, const void* path);

    // The memo box and the trash: the view's pick added as a memo, each box shown, the trash's
    // (the gene box's) old items deleted. (0, nothing)
    int (*memo_add_view)(HVIEW v);
    void (*memobox_show)();
    void (*trash_show)();
    void (*trash_purge)(uint32_t kind);

    // A mailbox list's status column: the labels of field 2 as a new text with the line colour
    // in *colour (null), and the colour of a line with the flags (0).
    HTEXT (*status_labels)(HVIEW v, const char* field2, uint32_t* colour);
    uint32_t (*status_colour)(HVIEW v, uint32_t flags);
    // Whether the text is a mailbox. (0)
    int (*is_mailbox)(HTEXT t);

    // Message parts: the boundary search of the flags from the text's cursor, an attachment's
    // header read into (direction 0) or written from (1) its record, a chosen file attached
    // to the message. (0)
    int (*find_boundary)(HTEXT m, HTEXT list, uint32_t flags);
    int (*part_attachment)(HTEXT header, HTEXT info, int direction);
    int (*attach_chosen)(HTEXT m);

    // A mailbox by path: a new mailbox text (null), opened (0), its first load waited for (0).
    HTEXT (*mbx_new)();
    int (*mbx_open)(HTEXT mbx, const void* path);
    int (*mbx_wait_loaded)(HTEXT mbx);
    // Its list: the count of lines (0), line n (""), field n of a line (""), the message file
    // of a line as a new text (null), the byte length of a line's message in *n (0: none).
    int64_t (*line_count)(HTEXT mbx);
    std::string (*line_at)(HTEXT mbx, int64_t n);
    std::string (*field)(const std::string& line, int n);
    HTEXT (*entry_file)(HTEXT mbx, const char* line);
    int (*entry_length)(HTEXT mbx, const char* line, int64_t* n);
    // A message added (0), a line's message deleted (0), a message file and its index
    // deleted (0).
    int (*add_message)(HTEXT mbx, HTEXT msg, uint32_t flags);
    int (*delete_message)(HTEXT mbx, const char* line);
    int (*file_delete)(const void* path);
    int (*idx_delete)(const void* path);

    // At exit: the upload queue stops after its current job. (nothing)
    void (*upload_stop)();
};
extern MAILROADS mail_roads;
