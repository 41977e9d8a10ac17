#include "ui/hooks.h"

#include <new>

#include "host/msg.h"
#include "text/roads.h"

namespace {

HOOKLIST* g_retired = nullptr;
HOOKLIST* g_process = nullptr;

HOOKNODE* node_find(HOOKLIST* list, uint64_t proc) {
    for (HOOKNODE* h = list->first; h; h = h->next)
        if (h->proc == proc) return h;
    return nullptr;
}

int node_add(HOOKLIST* list, uint64_t proc, uint64_t data, uint8_t kind, bool front) {
    // A native hook without a procedure would be called through null.
    if (!proc && !(kind & HK_MACRO)) return 0;
    auto* h = new (std::nothrow) HOOKNODE{proc, data, nullptr, nullptr, kind, nullptr};
    if (!h) return 0;
    if (front) {
        h->next = list->first;
        if (list->first) list->first->prev = h;
        else list->last = h;
        list->first = h;
    } else {
        h->prev = list->last;
        if (list->last) list->last->next = h;
        else list->first = h;
        list->last = h;
    }
    return 1;
}

// The node's own links stay as they were, so that a run standing on it can go on.
void node_unlink(HOOKLIST* list, HOOKNODE* h) {
    if (h->prev) h->prev->next = h->next;
    else list->first = h->next;
    if (h->next) h->next->prev = h->prev;
    else list->last = h->prev;
    if (list->running) {
        h->kind |= HK_REMOVED;
        h->gone = list->gone;
        list->gone = h;
    } else {
        delete h;
    }
}

void free_gone(HOOKLIST* list) {
    while (HOOKNODE* h = list->gone) {
        list->gone = h->gone;
        delete h;
    }
}

void retired_unlink(HOOKLIST* list) {
    if (list->prev) list->prev->next = list->next;
    else if (g_retired == list) g_retired = list->next;
    if (list->next) list->next->prev = list->prev;
    list->prev = list->next = nullptr;
    list->retired = 0;
}

int32_t next_id(uint16_t* count, int32_t low) {
    if (*count >= 1000) return 0;
    return low + (*count)++;
}

}  // namespace

HOOKLIST* win_hooks_new() { return new (std::nothrow) HOOKLIST{}; }

int64_t win_hooks_msg(HOOKLIST* list, uint32_t msg, uint64_t wparam, int64_t lparam) {
    if (!list) return 0;
    const uint64_t proc = uint64_t(lparam);
    switch (msg) {
    case WM_HOOKSETFLAG:
        list->forced = lparam;
        list->flags |= HL_FORCED;
        return 1;
    case WM_HOOKAPPEND: return node_add(list, proc, wparam, 0, false);
    case WM_HOOKPREPEND: return node_add(list, proc, wparam, 0, true);
    case WM_HOOKPCODEFRONT: return node_add(list, proc, wparam, HK_MACRO, true);
    case WM_HOOKPCODE: return node_add(list, proc, wparam, HK_MACRO, false);
    case WM_HOOKREMOVE: {
        HOOKNODE* h = node_find(list, proc);
        if (!h) return 0;
        if (wparam == HOOK_REMOVE) {
            node_unlink(list, h);
            return 1;
        }
        return h->data ? int64_t(h->data) : 1;
    }
    case WM_HOOKDATA: {
        HOOKNODE* h = node_find(list, proc);
        return h ? int64_t(h->data) : 0;
    }
    case WM_ALLOCID: return next_id(&list->ids, 31000);
    case WM_ALLOCID2: return next_id(&list->ids2, 6096);
    default: return 0;
    }
}

int64_t win_hooks_call(uint64_t fn, HWND w, uint32_t msg, uint64_t wparam, int64_t lparam, uint64_t data) {
    // The machine reads argument i at args[-i].
    intptr_t args[5] = {intptr_t(data), intptr_t(lparam), intptr_t(wparam), intptr_t(msg),
                        reinterpret_cast<intptr_t>(w)};
    return text_road_or<intptr_t>(0, text_roads.call_macro, fn, 5, args + 4);
}

int win_hooks_run(HOOKLIST* list, HWND w, uint32_t msg, uint64_t wparam, int64_t lparam, int64_t* result) {
    if (!list || !list->first) return 0;
    // A hook may send a message to its own window: the run inside must neither see nor leave
    // behind the forced result of the run around it.
    const uint8_t outer_flag = list->flags & HL_FORCED;
    const int64_t outer_value = list->forced;
    list->flags &= uint8_t(~HL_FORCED);
    list->running++;
    int handled = 0;
    for (HOOKNODE* h = list->first; h;) {
        HOOKNODE* next = h->next;  // a hook may remove itself or the next one
        if (!(h->kind & HK_REMOVED)) {
            int64_t r = (h->kind & HK_MACRO)
                            ? win_hooks_call(h->proc, w, msg, wparam, lparam, h->data)
                            : reinterpret_cast<WINHOOKPROC>(h->proc)(w, msg, wparam, lparam,
                                                                     reinterpret_cast<void*>(h->data));
            if (r) {
                if (result) *result = (list->flags & HL_FORCED) ? list->forced : r;
                handled = 1;
                break;
            }
        }
        h = next;
    }
    list->flags = uint8_t((list->flags & ~HL_FORCED) | outer_flag);
    list->forced = outer_value;
    if (--list->running == 0) free_gone(list);
    return handled;
}

void win_hooks_free(HOOKLIST* list) {
    if (!list || list->retired) return;
    list->retired = 1;
    list->prev = nullptr;
    list->next = g_retired;
    if (g_retired) g_retired->prev = list;
    g_retired = list;
}

void hooks_free_chain(HOOKLIST* list) {
    if (!list) return;
    if (list->running) {
        win_hooks_free(list);
        return;
    }
    if (list->retired) retired_unlink(list);
    while (HOOKNODE* h = list->first) {
        list->first = h->next;
        delete h;
    }
    free_gone(list);
    if (list == g_process) g_process = nullptr;
    delete list;
}

void hooks_release_retired() {
    for (HOOKLIST* l = g_retired; l;) {
        HOOKLIST* next = l->next;
        if (!l->running) hooks_free_chain(l);
        l = next;
    }
}

HOOKLIST* win_hooks_process() {
    if (!g_process) g_process = win_hooks_new();
    return g_process;
}

int win_hook_add(HWND w, WINHOOKPROC proc, void* data) {
    if (!w || !proc) return 0;
    return int(SendMessage(w, WM_HOOKPREPEND, reinterpret_cast<uint64_t>(data), reinterpret_cast<int64_t>(proc)));
}

int win_hook_remove(HWND w, WINHOOKPROC proc, void*) {
    return int(SendMessage(w, WM_HOOKREMOVE, HOOK_REMOVE, reinterpret_cast<int64_t>(proc)));
}

int64_t win_hook_find(HWND w, WINHOOKPROC proc) {
    return SendMessage(w, WM_HOOKREMOVE, 0, reinterpret_cast<int64_t>(proc));
}

int64_t win_hook_userdata(HWND w, WINHOOKPROC proc) {
    return w && proc ? SendMessage(w, WM_HOOKDATA, 0, reinterpret_cast<int64_t>(proc)) : 0;
}

int32_t win_alloc_id(HWND w) { return int32_t(SendMessage(w, WM_ALLOCID, 0, 0)); }

int32_t win_alloc_id2(HWND w) { return int32_t(SendMessage(w, WM_ALLOCID2, 0, 0)); }
