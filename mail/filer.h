// The filer window: file manager, mail client and notes box in one frame. A FILERWND is the
// state of one filer; it lives as the user data of filer_wndproc, the first hook of the frame,
// and goes with the frame's WM_DESTROY. Its panes are children of the frame's pane container
// by control id: the folder list 30200, the file lists 30201 and 30202, the preview 30203 and
// the parts pane 30223. Every filer timer runs on the frame. UI thread only, except the folder
// loader, which touches only loadbox, loadlist and loader.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagWND;
typedef tagWND* HWND;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct KEYSTATE;

struct FILERWND {
    HTEXT list;      // the active file list: list1 or list2
    HTEXT list1;
    HTEXT list2;     // null until two-list mode is first entered
    HTEXT folders;   // null without a folder pane
    HWND frame;
    HWND panes;      // the pane container (control 30000)
    KEYSTATE* keys;  // the key table of "qk://filerp.key"
    HTEXT request;   // borrowed: the caller's open request
    HTEXT info;
    HTEXT preview;
    HVIEW pathview;
    uint32_t state;  // FWS_ bits
    uint32_t opts;   // FWO_ bits, saved
    int32_t focus;
    int32_t fieldfocus;
    int32_t pendcmd;
    char* selname;
    char* jumpname;
    char* selfolder;
    uint32_t njtime;
    uint32_t hinttime;
    uint8_t njdir;
    uint16_t mode;  // FWM_ bits
    char* editkey;
    char* itemkey;
    int32_t editpos;
    HTEXT wbrec;
    HTEXT asave;
    int32_t kind;
    int32_t splitf;
    int32_t splitp;
    void* loader;
    HTEXT loadbox;
    HTEXT loadlist;
    HTEXT ownreq;  // the request of a modeless box, released with the state
    // What the panes were last docked to: a relayout that changes none of it ends the round of
    // size messages and layout timers.
    int32_t docked[4];  // left, top, right, bottom
    uint32_t dockedmode;
};

enum : uint32_t {
    FWS_CLOSING = 0x1,
    FWS_LOADED = 0x2,
    FWS_BOX = 0x4,
    FWS_TOOL = 0x8,
    FWS_RELEVANCE = 0x20,
    FWS_NOPREVIEW = 0x100,
    FWS_NOSTATUS = 0x200,
    FWS_ASAVE = 0x400,
    FWS_FOLDERMOVE = 0x1000,
    FWS_MODELESS = 0x2000,
    FWS_FRAMEVAL = 0x4000,
    FWS_FINDMAIL = 0x20000,
    FWS_PVALL = 0x40000,
    FWS_OPENPV = 0x80000,
    FWS_SEARCH = 0x100000,
    FWS_SEARCHTITLE = 0x200000,

    FWO_NOEDITMODE = 0x1,
    FWO_SUBDIRS = 0x2,
    FWO_TITLES = 0x4,
    FWO_VIEWINFO = 0x8,
    FWO_PVR = 0x10,
    FWO_BINARY = 0x20,
    FWO_LISTFR = 0x40,

    FWM_PLACE = 0x3,
    FWM_HINTUP = 0x4,
    FWM_HINTBACK = 0x8,
    FWM_EDITING = 0x10,
    FWM_NEWINEDITOR = 0x40,
    FWM_REOPEN = 0x80,
    FWM_EDITMODE = 0x100,
    FWM_DIRECT = 0x200,
    FWM_PLACING = 0x400,
    FWM_SAVEDINFO = 0x800,
};

// Window kinds, panes, timers and the keys of the filer settings record (packed ids).
enum : uint32_t {
    FILER_KIND_MAIL = 788175558,
    FILER_KIND_FILES = 10513350,
    FILER_REQ_ASAVE = 122766964,
    FILER_REQ_TRASH = 34434116,
    FILER_REQ_MEMO = 613491,
    FILER_REQ_GENE = 333581,
    FILER_REQ_FOLDER = 388556550,
    FILER_REQ_BASE = 95297,
    FILER_REQ_NOFOLDERS = 934831443,
    FILER_OPEN = 720770,
    FILER_CMENU = 5652381,
    FILER_SIZE = 899069,

    FKEY_PLACE = 846416,
    FKEY_LASTFOLDER = 95297,
    FKEY_OPTS = 295531,
    FKEY_SPLITF = 30305872,
    FKEY_SPLITP = 30305873,
    FKEY_NOPREVIEW = 1345636102,
    FKEY_NOSTATUS = 155180502,
    FKEY_FOLDERORDER = 906572,
    FKEY_LISTORDER = 32636604,
};
enum : int {
    FILER_ID_NAME = 30199,
    FILER_ID_FOLDERS = 30200,
    FILER_ID_LIST1 = 30201,
    FILER_ID_LIST2 = 30202,
    FILER_ID_PREVIEW = 30203,
    FILER_ID_PATH1 = 30204,
    FILER_ID_PATH2 = 30205,
    FILER_ID_PATHVIEW = 30210,
    FILER_ID_PARTS = 30223,
    FILER_ID_BAR = 30009,
};
enum : int32_t {
    FILER_T_PENDCMD = 84,
    FILER_T_LAYOUT = 85,
    FILER_T_READ = 86,
    FILER_T_DISK = 87,
    FILER_T_JUMPHINT = 90,
    FILER_T_JUMPEND = 91,
    FILER_T_STEPHINT = 92,
    FILER_T_PREVIEW = 97,
    FILER_T_PATHVIEW = 98,
    FILER_T_LOADER = 99,
    FILER_T_FRAME = 101,
};

// ---- The window (mail/filer.cpp) ----
int64_t filer_wndproc(HWND w, uint32_t msg, uint64_t wparam, int64_t lparam, void* fw);
void filer_free(FILERWND* fw);
void filer_stop_loader(FILERWND* fw);
// 1 when a key waits: a queued WM_KEYDOWN, and with flag 0 also a held Up or Down.
int filer_key_pending(int flag);
void filer_set_title(FILERWND* fw);
void filer_show_path(FILERWND* fw, HTEXT title, HTEXT list);
void filer_update_pathview(FILERWND* fw, int open);
void filer_menu_state(FILERWND* fw, HTEXT menu);
void filer_order_checks(HTEXT text, HTEXT menu, int folderlist);
int64_t filer_field_hook(HWND w, uint32_t msg, uint64_t wparam, int64_t lparam, void* fw);
int64_t filer_openbox_folder_hook(HWND w, uint32_t msg, uint64_t wparam, int64_t lparam, void* request);
// Tests: the free-space query the low-disk notice asks (null: file_disk_free).
void filer_disk_free_standin(uint32_t (*query)(const void* path, int flag));

// ---- Creation and start (mail/filerbox.cpp) ----
FILERWND* filer_open_box(int dialog, HTEXT request, uint32_t kind, uint32_t toolkind);
void filer_box_start(FILERWND* fw);
HWND filer_new_tool(uint32_t kind, const void* path);
void filer_show_roots(FILERWND* fw);
HTEXT filer_base_cfg(FILERWND* fw);
void filer_goto_path(FILERWND* fw, const void* path, int flags);
int32_t filer_focus_pane(FILERWND* fw, int32_t id);
int32_t filer_focus_id(FILERWND* fw);
void filer_load_settings(FILERWND* fw, int full);
// The filer settings record as a new text (unmodified), null without a settings file; and its
// saving when it changed, which also releases it.
HTEXT filer_cfg_load(FILERWND* fw);
void filer_cfg_save(FILERWND* fw, HTEXT rec);
// The record of the frame's filer; null when the window holds none.
FILERWND* filer_of(HWND frame);

// ---- List panes (mail/filerpane.cpp) ----
HVIEW filer_make_list_pane(FILERWND* fw, HWND parent, HTEXT text, int id);
void filer_list_columns(FILERWND* fw, HTEXT list);
int64_t filer_list_cb(HWND w, uint32_t msg, uint64_t wparam, int64_t lparam, void* fw);
void filer_open_path(FILERWND* fw, const void* path, int flag);
void filer_goto(FILERWND* fw, const void* path);
void filer_jump_received(FILERWND* fw, int jump);
// The view of the pane with the id; null when missing.
HVIEW filer_pane_view(FILERWND* fw, int id);
// 1 when the key was taken. key is the virtual key, msg WM_KEYDOWN or WM_SYSKEYDOWN.
int filer_pane_key(HVIEW v, int32_t id, uint32_t msg, uint32_t key, FILERWND* fw);
// The "new" menu (null with a request or while editing) and the context menu of the focused pane.
HTEXT filer_new_menu(FILERWND* fw, int heading);
void filer_context_menu(FILERWND* fw);
// The item view's answer to the text sent to the board; 0 without an item view.
int64_t filer_to_board(FILERWND* fw, HTEXT text);
// 0 when the editor refused to close, else 1. cmd: 27820 previous, 7448644 next.
int filer_step_item(FILERWND* fw, uint32_t cmd);
// 1 when not editing, 0 when saving refused, 2 when the editor was left.
int filer_leave_editor(FILERWND* fw);
void filer_reenter_editor(FILERWND* fw, int r);
void filer_next_hint(FILERWND* fw, int forward);
// Links in the item view: the kind under the cursor, the id of a "cmd://" link, and its command.
uint32_t filer_link_kind(HVIEW v);
uint32_t filer_cmd_link(HVIEW v);
uint32_t filer_link_command(FILERWND* fw, HVIEW v);
int filer_keeps_colw(FILERWND* fw);
int filer_rec_has_kind(HTEXT text, uint32_t kind);
int64_t filer_find_in_list(FILERWND* fw, const char* s);
int filer_folder_move(FILERWND* fw, uint32_t cmd);
void filer_open_folder_dialog(FILERWND* fw);
void filer_add_fixed_folders(FILERWND* fw, int recent);

// ---- First folder and confirmation (mail/filerbox.cpp) ----
void filer_box_first_load(FILERWND* fw);
// Kinds 9272, 720770, 934118040, 934118572 of the request.
int filer_is_file_dialog(FILERWND* fw);
// The auto-save box and the trash.
int filer_is_special_box(FILERWND* fw);
HVIEW filer_item_view(FILERWND* fw);
void filer_refresh_cmd(FILERWND* fw);
// 1 when the box may close with a result.
int filer_confirm(FILERWND* fw);
int filer_confirm_locked(FILERWND* fw);

// ---- Commands (mail/filercmd.cpp) ----
// 1 when taken, 0 for an unknown id (the frame handles it).
int filer_command(FILERWND* fw, uint32_t cmd);
int filer_has_list2(FILERWND* fw);
// In two-list mode the inactive list when it shows an existing folder; else null.
HTEXT filer_other_list(FILERWND* fw);
int filer_is_mailfolder(FILERWND* fw);
int filer_folder_isbase(const void* path);
void filer_status_filter(FILERWND* fw, uint32_t status);
int filer_use_typed_name(FILERWND* fw);
void filer_close_owner_doc(HTEXT request);
void filer_cfg_put_item(FILERWND* fw, HTEXT set);
void filer_apply_record(FILERWND* fw, HTEXT record);
void filer_list_extra(FILERWND* fw);
int filer_focus_preview(FILERWND* fw, uint32_t cmd, int flag);

// ---- Settings and new folders (mail/filerset.cpp) ----
void filer_apply_style(FILERWND* fw);
// The "環境設定" dialog; 1 when confirmed.
int filer_settings_dialog(FILERWND* fw);
// cmd 998439807 the account settings, 998446612 the folder settings; 1 when confirmed.
int filer_folder_settings(FILERWND* fw, uint32_t cmd);
int64_t filer_settings_hook(HWND w, uint32_t msg, uint64_t wparam, int64_t lparam, void* data);
int filer_new_folder(FILERWND* fw);
// 1 when made; the new path goes to key 23527 of the record.
int filer_create_folder(const void* path, HTEXT record);

// The open requests, dialogs and prompts.
#include "mail/opendlg.h"
