// Message hooks: a chain of procedures that see a window's messages before its window
// procedure. A chain (HOOKLIST) belongs to one window's FRAMEINFO, or is the process-wide
// chain of macro hooks that the view windows run. A node removed while its chain runs is
// unlinked at once but freed only when the outermost run of that chain has ended, so the
// node a run took as its next is never freed memory. A retired chain (its window was
// destroyed) waits on a process-wide list until hooks_release_retired frees it.
// UI thread only; nothing here is locked.
#pragma once
#include <cstdint>

#include "host/winmsg.h"

struct tagWND;
typedef tagWND* HWND;

// The hook messages besides those the host names (WM_HOOKSETFLAG, WM_HOOKREMOVE, WM_HOOKPCODE).
enum : uint32_t {
    WM_HOOKAPPEND = 4898,      // wParam user data, lParam native procedure: at the back
    WM_HOOKPREPEND = 4899,     // the same at the front
    WM_HOOKPCODEFRONT = 4900,  // wParam user data, lParam macro function: at the front
    WM_HOOKDATA = 4906,        // lParam procedure: its user data
    WM_ALLOCID = 4907,         // the next id of 31000 to 31999
    WM_ALLOCID2 = 4908,        // the next id of 6096 to 7095
};
static_assert(uint32_t(WM_HOOKPCODEFRONT) == uint32_t(WM_HOOKADD));

// wParam of WM_HOOKREMOVE that removes; any other value only looks the hook up.
constexpr uint64_t HOOK_REMOVE = 23520;

// A native hook: nonzero means handled, and is the window's answer unless the hook set a
// forced result (WM_HOOKSETFLAG) during the run.
typedef int64_t (*WINHOOKPROC)(HWND w, uint32_t msg, uint64_t wparam, int64_t lparam, void* data);

enum : uint8_t {
    HK_MACRO = 0x1,    // proc is a macro function handle
    HK_REMOVED = 0x2,  // unlinked during a run; freed when the run ends
};

struct HOOKNODE {
    uint64_t proc;  // a WINHOOKPROC, or a macro function handle (HK_MACRO)
    uint64_t data;  // user data
    HOOKNODE* prev;
    HOOKNODE* next;
    uint8_t kind;     // HK_ bits
    HOOKNODE* gone;  // the list of nodes removed during a run
};

enum : uint8_t { HL_FORCED = 0x1 };

struct HOOKLIST {
    HOOKNODE* first;
    HOOKNODE* last;
    int64_t forced;  // the forced result, valid while HL_FORCED is set
    uint8_t flags;
    uint16_t ids2;  // ids of 6096 to 7095 handed out
    uint16_t ids;   // ids of 31000 to 31999 handed out
    HOOKLIST* prev;  // links on the retired list
    HOOKLIST* next;
    uint16_t running;  // nesting depth of runs now going on
    HOOKNODE* gone;    // removed during a run, freed when it ends
    uint8_t retired;
};

// A new empty chain; null when memory runs out.
HOOKLIST* win_hooks_new();
// The hook messages 4897 to 4901, 4906 to 4908 and 4912 on the chain; 0 for any other
// message and for a null chain.
int64_t win_hooks_msg(HOOKLIST* list, uint32_t msg, uint64_t wparam, int64_t lparam);
// Runs the chain for one message, front first: 1 with the window's answer in result when a
// hook handled it, else 0.
int win_hooks_run(HOOKLIST* list, HWND w, uint32_t msg, uint64_t wparam, int64_t lparam, int64_t* result);
// Calls a macro function with (window, message, wParam, lParam, user data).
int64_t win_hooks_call(uint64_t fn, HWND w, uint32_t msg, uint64_t wparam, int64_t lparam, uint64_t data);
// Retires a chain (its window is being destroyed); null does nothing.
void win_hooks_free(HOOKLIST* list);
// Frees every node of the chain and the chain; null allowed. A chain still running is
// only retired.
void hooks_free_chain(HOOKLIST* list);
// Frees the retired chains that no run holds (the main timer does this each second).
void hooks_release_retired();
// The process-wide chain of macro hooks that name no window, made on first use (null when
// memory runs out).
HOOKLIST* win_hooks_process();

// ---- Through the window's own procedure ----
// WM_HOOKPREPEND with a native procedure; the procedure's answer (1), 0 for null.
int win_hook_add(HWND w, WINHOOKPROC proc, void* data);
// WM_HOOKREMOVE with wParam 23520: 1 when a hook was removed. The data argument is not
// compared: the first hook with the procedure goes.
int win_hook_remove(HWND w, WINHOOKPROC proc, void* data = nullptr);
// WM_HOOKREMOVE with wParam 0: the hook's user data, 1 when that is 0, 0 without a hook.
int64_t win_hook_find(HWND w, WINHOOKPROC proc);
// The user data of the window's hook of that procedure (WM_HOOKDATA); 0 when it has none.
int64_t win_hook_userdata(HWND w, WINHOOKPROC proc);
// WM_ALLOCID and WM_ALLOCID2.
int32_t win_alloc_id(HWND w);
int32_t win_alloc_id2(HWND w);
