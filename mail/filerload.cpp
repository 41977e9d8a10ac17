// The mail client's folder loader, a worker that brings the index of every listed mail folder
// up to date once a minute, and the steps through new mail.
//
// Hand-over: timer 99 puts a copy of the folder list, the active list's folder and whether it
// lists a plain folder into the loader record under its lock; the worker takes the copy when
// it starts a pass and releases it when the pass ends, so a copy handed over meanwhile waits
// for the next pass. The worker never reads the window's lists and never touches its timers:
// the re-arm is posted to the UI thread.
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "base/datetime.h"
#include "text/path.h"
#include "text/rec.h"
#include "text/winfile.h"
#include "text/recfield.h"
#include "edit/caret.h"
#include "edit/sel.h"
#include "host/thr.h"
#include "host/msg.h"
#include "host/timer.h"
#include "host/winmsg.h"
#include "host/wnd.h"
#include "mail/filer.h"
#include "mail/fileritem.h"
#include "mail/fileritemint.h"
#include "mail/mbx.h"
#include "mail/mbxint.h"
#include "mail/mbxline.h"
#include "mail/mbxmsg.h"
#include "text/text.h"
#include "text/tobj.h"
#include "view/dizaro.h"

using namespace mbxi;
using namespace fitem;

namespace {

constexpr uint32_t kStopKey = 4205567, kPlainKey = 790544790, kNotifyKey = 969985244;
constexpr int kStepMs = 200;

// 新着なし。連続実行で新着フォルダへ移動
constexpr char kNoMore[] =
    "\x90V\x92\x85\x82\xC8\x82\xB5\x81" "B\x98" "A\x91\xB1\x8E\xC0\x8Ds\x82\xC5\x90V\x92\x85\x83t\x83H\x83\x8B\x83_"
    "\x82\xD6\x88\xDA\x93\xAE";
// 新着のあるフォルダへ移動します
constexpr char kGoing[] = "\x90V\x92\x85\x82\xCC\x82\xA0\x82\xE9\x83t\x83H\x83\x8B\x83_\x82\xD6\x88\xDA\x93\xAE\x82\xB5\x82\xDC\x82\xB7";
// 新着はありません
constexpr char kNone[] = "\x90V\x92\x85\x82\xCD\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1";
// 新着のあるフォルダはありません
constexpr char kNoFolder[] =
    "\x90V\x92\x85\x82\xCC\x82\xA0\x82\xE9\x83t\x83H\x83\x8B\x83_\x82\xCD\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1";
// 検索中...
constexpr char kSearching[] = "\x8C\x9F\x8D\xF5\x92\x86...";
// 完了
constexpr char kDone[] = "\x8A\xAE\x97\xB9";

struct LOADER {
    HTHREAD thread{};
    std::mutex lock;
    std::atomic<bool> stop{false};
    HTEXT handed = nullptr;  // under lock
    std::string active;      // under lock
    bool plain = false;      // under lock
};

void (*g_opened)(const char*) = nullptr;
void (*g_rearm)(int32_t) = nullptr;
uint32_t (*g_sleepless)() = nullptr;

LOADER* loader_of(FILERWND* fw) { return static_cast<LOADER*>(fw->loader); }

void* loader_entry(void* arg) {
    filer_load_thread(static_cast<FILERWND*>(arg));
    return nullptr;
}

// Sleeps ms in short slices; false once the stop flag is up.
bool nap(LOADER* L, int ms) {
    for (int t = 0; t < ms && !L->stop.load(); t += 10) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return !L->stop.load();
}

// The folder path in field 3 of line n (from 1) of the copy; false past its end.
bool folder_line(HTEXT copy, int64_t n, std::string* path) {
    if (n > mbx_line_count(copy)) return false;
    const std::string l = mbx_line_at(copy, n - 1);
    HTEXT p = mbx_line_fileref_path(l.c_str());
    *path = p ? tstr(p) : std::string();
    text_free(p);
    return true;
}

bool entry_new(HTEXT list, const std::string& l) {
    MBXENTRY e{};
    return !l.empty() && mbx_entry_get(list, l.c_str(), &e) && (e.flags & MBXF_NEW);
}

void nap_ui(int ms) {
    if (!g_sleepless) Sleep(uint32_t(ms));
}

}  // namespace

void filer_loader_standin(void (*opened)(const char* path), void (*rearm)(int32_t ms), uint32_t (*sleepless)()) {
    g_opened = opened;
    g_rearm = rearm;
    g_sleepless = sleepless;
}

void filer_loader_timer(FILERWND* fw) {
    if (!fw || fw->kind != int32_t(FILER_KIND_MAIL) || (fw->state & FWS_CLOSING)) return;
    if (fw->frame) KillTimer(fw->frame, FILER_T_LOADER);
    LOADER* L = loader_of(fw);
    const bool start = !L;
    if (start) L = new LOADER;
    HTEXT copy = fw->folders ? text_dup(fw->folders) : nullptr;
    {
        std::lock_guard<std::mutex> g(L->lock);
        text_free(L->handed);
        L->handed = copy;
        L->active = list_folder(fw->list);
        L->plain = fw->list && tobj_getint(fw->list, kPlainKey) != 0;
    }
    // The window's own field shows the copy waiting (the worker keeps its own).
    text_free(fw->loadlist);
    fw->loadlist = nullptr;
    if (start) {
        fw->loader = L;
        L->thread = thr_create(loader_entry, fw);
    }
}

void filer_load_thread(FILERWND* fw) {
    LOADER* L = loader_of(fw);
    if (!L) return;
    thr_set_priority(thr_self(), THR_PRIO_LOWER);
    HTEXT counts = text_new();
    HTEXT box = mbx_new_windowless();
    if (box) {
        if (fw->frame) tobj_setint(box, kNotifyKey, reinterpret_cast<intptr_t>(fw->frame));
        tobj_setint(box, MBXP_COUNTS, 1);
        tobj_settext(box, MBXP_COUNTS, counts);
    }
    {
        std::lock_guard<std::mutex> g(L->lock);
        fw->loadbox = box;
    }
    HTEXT pass = nullptr;
    std::string active;
    bool plain = false;
    int64_t n = 0;
    while (box && nap(L, kStepMs)) {
        if (!pass) {
            std::lock_guard<std::mutex> g(L->lock);
            pass = L->handed;
            L->handed = nullptr;
            active = L->active;
            plain = L->plain;
            n = 0;
            if (!pass) continue;
        }
        n++;
        std::string path;
        if (folder_line(pass, n, &path)) {
            if (!path.empty() && !plain && path_kind(path.c_str()) == MBXK_MAILBOX &&
                (active.empty() || path_compare(path.c_str(), active.c_str()) != 0)) {
                if (g_opened) g_opened(path.c_str());
                if (mbx_open(box, path.c_str())) mbx_wait_loaded(box);
            }
        } else {
            text_free(pass);
            pass = nullptr;
            const int32_t ms = int32_t(n) * kStepMs + 60000;
            if (g_rearm) g_rearm(ms);
            else if (fw->frame) PostMessage(fw->frame, WM_FILERLOADER, 0, ms);
            n = 0;
        }
    }
    text_free(pass);
    {
        std::lock_guard<std::mutex> g(L->lock);
        fw->loadbox = nullptr;
    }
    text_free(box);
    text_free(counts);
}

void filer_stop_loader(FILERWND* fw) {
    if (!fw) return;
    if (fw->frame) KillTimer(fw->frame, FILER_T_LOADER);
    LOADER* L = loader_of(fw);
    if (!L) return;
    L->stop.store(true);
    {
        std::lock_guard<std::mutex> g(L->lock);
        if (fw->loadbox) tobj_setint(fw->loadbox, kStopKey, 1);
    }
    pthread_join(L->thread, nullptr);
    text_free(L->handed);
    delete L;
    fw->loader = nullptr;
}

// ---- New mail ----

int mbx_clear_new_mark(HTEXT mbx, const char* line) {
    const std::string l = line_of(mbx_line(mbx, line));
    if (l.empty()) return 0;
    HTEXT rec = text_new();
    int ok = 0;
    if (rec && mbx_read_message(mbx, l.c_str(), rec, 0)) {
        text_freenames(rec);
        rec_sethdrint(rec, MBXC_NEW, 0);
        ok = mbx_rewrite_message(mbx, l.c_str(), rec, 0);
    }
    text_free(rec);
    return ok;
}

int filer_goto_new(FILERWND* fw, uint32_t flags, const char* start) {
    if (!fw || !fw->list) return 0;
    HTEXT list = fw->list;
    if (HVIEW v = list->view) caret_to_text(v);
    const bool back = flags & 1;
    std::string first = line_of(start ? start : mbx_line(list, nullptr));
    std::string target, clear;
    if (flags & 0x8) {
        if (entry_new(list, first)) clear = first;
    } else {
        const int64_t count = mbx_line_count(list);
        int64_t at = -1;
        for (int64_t i = 0; i < count && at < 0; i++)
            if (mbx_line_at(list, i) == first) at = i;
        for (int64_t i = at < 0 ? (back ? count - 1 : 0) : at; i >= 0 && i < count; i += back ? -1 : 1) {
            const std::string l = mbx_line_at(list, i);
            if (!entry_new(list, l)) continue;
            if (i == at && !(flags & 0x20)) {
                clear = l;
                continue;
            }
            target = l;
            break;
        }
    }
    bool cleared = false;
    if ((flags & 0x18) && !clear.empty()) cleared = mbx_clear_new_mark(list, clear.c_str()) != 0;
    if (flags & 0x8) return cleared ? 1 : 0;
    status(nullptr);
    if (cleared && !target.empty()) {
        mbx_wait_loaded(list);
        const char* at = mbx_find_text(list, mbx_field(target, 3).c_str(), nullptr);
        target = at ? line_of(at) : std::string();
    }
    if (!target.empty()) {
        if (const char* at = mbx_find_text(list, mbx_field(target, 3).c_str(), nullptr)) text_setcurptr(list, at);
        if (HVIEW v = list->view) caret_from_text(v, 8);
        fw->njtime = 0;
        return 1;
    }
    if (flags == 0x10 || (flags & 0x80) || !(flags & 0x18)) {
        if (!(flags & 0x80)) {
            const uint32_t now = GetTickCount();
            if (fw->njtime == 0 || fw->njdir != uint8_t(back) || now - fw->njtime >= 2000) {
                fw->njtime = now ? now : 1;
                fw->njdir = uint8_t(back);
                status("%s", kNoMore);
                return cleared ? 1 : 0;
            }
            status("%s", kGoing);
            nap_ui(300);
        }
        return filer_goto_new_folder(fw, back ? 1 : 0) || cleared;
    }
    status("%s", kNone);
    return cleared ? 1 : 0;
}

int filer_goto_new_folder(FILERWND* fw, int backward) {
    if (!fw || !fw->folders) return 0;
    const char* found = filer_find_new_folder(fw, backward ? 1 : 0);
    fw->njtime = 0;
    fw->mode &= uint16_t(~FWM_PLACE);
    if (!found && !backward) found = filer_find_new_folder(fw, 2);
    status(nullptr);
    if (!found) {
        status("%s", kNoFolder);
        nap_ui(300);
        return 0;
    }
    text_setcurptr(fw->folders, found);
    if (HVIEW v = fw->folders->view) caret_from_text(v, 8);
    fw->mode |= backward ? 2 : 1;
    return 1;
}

const char* filer_find_new_folder(FILERWND* fw, uint32_t flags) {
    if (!fw || !fw->folders) return nullptr;
    HTEXT folders = fw->folders;
    if (HVIEW v = folders->view) caret_to_text(v);
    status("%s", kSearching);
    const bool back = flags & 1, top = flags & 2;
    const int64_t count = mbx_line_count(folders);
    int64_t at = 0;
    if (!top) {
        const std::string cur = line_of(mbx_line(folders, nullptr));
        at = -1;
        for (int64_t i = 0; i < count && at < 0; i++)
            if (mbx_line_at(folders, i) == cur) at = i;
        if (at < 0) at = 0;
    }
    std::string hit;
    for (int64_t i = at; i >= 0 && i < count && hit.empty(); i += back ? -1 : 1) {
        if (i == at && !top) continue;
        const std::string l = mbx_line_at(folders, i);
        HTEXT p = mbx_line_fileref_path(l.c_str());
        if (!p) p = mbx_line_path(folders, l.c_str());
        HTEXT box = p ? mbx_new_windowless() : nullptr;
        if (box) {
            tobj_setint(box, MBXP_COUNTS, 1);
            HTEXT c = rec_new();
            if (mbx_open(box, text_cstr(p)) && mbx_wait_loaded(box) && mbx_counts(box, c) && rec_getint(c, MBXC_NEW))
                hit = l;
            text_free(c);
        }
        text_free(box);
        text_free(p);
    }
    status("%s", kDone);
    if (hit.empty()) return nullptr;
    // The line in the list as it stands now.
    const std::string all = tstr(folders);
    const size_t pos = all.find(hit);
    return pos == std::string::npos ? nullptr : text_cstr(folders) + pos;
}

int filer_mark_current_read(FILERWND* fw) {
    if (!fw || !fw->list) return 0;
    if (HVIEW v = fw->list->view; v && sel_nonempty(v)) return 0;
    filer_goto_new(fw, 0x8, nullptr);
    return 1;
}
