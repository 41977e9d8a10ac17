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
