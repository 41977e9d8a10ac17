#include "frame/framequery.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "text/recfield.h"
#include "edit/caret.h"
#include "frame/editframe.h"
#include "frame/filerec.h"
#include "frame/framelist.h"
#include "frame/help.h"
#include "frame/keytab.h"
#include "frame/tabview.h"
#include "host/msg.h"
#include "host/timer.h"
#include "host/winmsg.h"
#include "host/wnd.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textstr.h"
#include "text/tobj.h"
#include "ui/framerec.h"
#include "ui/framewnd.h"
#include "ui/tagjump.h"
#include "ui/window.h"
#include "view/dizaro.h"
#include "view/keymap.h"
#include "view/view.h"

namespace {

constexpr uint32_t kFocusAsk = 1889651;
constexpr uint32_t kBodyKind = 626117, kDocBody = 309495726;
constexpr uint32_t kRunCommand = 5651084, kCloseView = 793202995;
constexpr uint32_t kCmdRef = 890824, kRefQuery = 432621236;
constexpr uint32_t kTookIt = 2;

// Header keys of a transfer block, in the order they are written.
enum : uint32_t {
    TH_FORMAT = 28710,
    TH_NEWLINE = 438,
    TH_CODE = 399,
    TH_MODIFIED = 238808,
    TH_HEADER = 17539,
    TH_NOSESSION = 16926,
    TH_NAMED = 654953,
    TH_FILENAME = 10732649,
    TH_SERIAL = 2239401728u,
    TH_UNDOMODE = 3532487153u,
    TH_PASSWORD = 970050352,
};

const char kListKeys[] =
    "{Esc}\tESC\n+{Enter}\tLFF\n{Space}\tSPACE\n+{Space}\tSPACES\n{BS}\tBS\n+{BS}\tBSS\n^{F4}\tEXIT\n"
    "^F\tSEARCH\n{F3}\tSCHNXT\n+{F3}\tSCHPRE\n^G\tFILTER\n{Home}\tHOME\n{End}\tEND\n";

EDITFRAME* frame_of_window(HWND w) {
    for (HWND x = w; x; x = GetParent(x))
        if (EDITFRAME* f = frame_find(x)) return f;
    return nullptr;
}

// A text whose bytes are wiped before its buffer is freed.
intptr_t wiping_proc(HTEXT t, uint32_t msg, uint64_t wparam, intptr_t lparam) {
    if (msg == TM_DESTROY && t->buf) explicit_bzero(t->buf, size_t(t->buffsize) + 2);
    return tobj_defproc(t, msg, wparam, lparam);
}

intptr_t cmdref_proc(HTEXT t, uint32_t msg, uint64_t wparam, intptr_t lparam) {
    auto* ref = static_cast<HTEXT>(t->procdata);
    if (msg == kRefQuery && wparam == kCmdRef) return reinterpret_cast<intptr_t>(ref);
    if (msg == TM_DESTROY) {
        t->procdata = nullptr;
        text_free(ref);
    }
    return tobj_defproc(t, msg, wparam, lparam);
}

// The header lines of a transfer block for the text.
std::string transfer_header(HTEXT t) {
    HTEXT h = rec_new();
    if (!h) return {};
    rec_setint(h, TH_FORMAT, 100);
    rec_setint(h, TH_NEWLINE, int32_t(t->newline));
    rec_setint(h, TH_CODE, int32_t(t->code));
    rec_setint(h, TH_MODIFIED, t->modified ? 1 : 0);
    rec_setint(h, TH_HEADER, t->textheader ? 1 : 0);
    rec_setint(h, TH_NOSESSION, 0);
    rec_setint(h, TH_NAMED, t->hasfile ? 1 : 0);
    rec_settext(h, TH_FILENAME, t->filename ? t->filename : "");
    rec_setint(h, TH_SERIAL, t->untitled);
    rec_setint(h, TH_UNDOMODE, 0);
    if (t->password && *t->password) rec_settext(h, TH_PASSWORD, t->password);
    std::string s = text_string(h);
    // The record's buffer held the password: wipe it before it goes back to the pool.
    if (h->buf) explicit_bzero(h->buf, size_t(h->buffsize) + 2);
    text_free(h);
    return s;
}

}  // namespace

HVIEW frame_view(EDITFRAME* frame) {
    HWND w = frame ? frame_viewwnd(frame) : nullptr;
    return w ? tab_view(w) : nullptr;
}

int64_t frame_field_focus(HWND frame, uint32_t key) {
    if (!frame) return 0;
    int id = 30219;
    switch (key) {
    case 111:
    case 4025: id = 30220; break;
    case 25382: id = 30221; break;
    case 26489: id = GetDlgItem(frame, 30219) ? 30219 : 30218; break;
    case 940484: id = 30200; break;
    case kFocusAsk: {
        HWND c = GetDlgItem(frame, 30219);
        return c ? SendMessage(c, WM_VIEWOP, kFocusAsk, 0) : 0;
    }
    default: break;
    }
    HWND c = GetDlgItem(frame, id);
    if (!c) return 0;
    const int focused = win_try_focus(c);
    if (key == 735 || key == 111) return PostMessage(c, WM_VIEWOP, kFocusAsk, 0);
    return focused;
}

HWND frame_newest_window() { return editframe_list ? editframe_list->window : nullptr; }

int frame_just_created() {
    return editframe_list && uint32_t(GetTickCount() - editframe_list->created_tick) < 500 ? 1 : 0;
}

int frame_is_nomenu(HWND window) {
    EDITFRAME* f = frame_find(window);
    return f && (f->flags & 0x200) ? 1 : 0;
}

HVIEW pane_doc_view(HWND window) {
    EDITFRAME* f = frame_of_window(window);
    if (!f) return nullptr;
    const int64_t body = frame_get(window, kBodyKind);
    if (body && uint32_t(body) != kDocBody) return nullptr;
    if (window != f->window)
        if (HVIEW v = tab_view(window)) return v;
    return frame_view(f);
}

HTEXT frame_tab_files(HVIEW view) {
    EDITFRAME* f = view ? frame_of_window(view->hwnd) : nullptr;
    if (!f) return nullptr;
    HTEXT t = text_new();
    if (!t) return nullptr;
    for (int id = ID_SPLIT0; id <= ID_SPLIT0 + 5; id++) pane_tab_list(f->window, id, t, PTL_FILES);
    text_rewind(t);
    return t;
}

int64_t transfer_body(HTEXT text) {
    if (!text) return 0;
    const std::string s = text_string(text);
    size_t i = 0;
    int64_t n = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9' && n < (int64_t(1) << 40)) n = n * 10 + (s[i++] - '0');
    if (i == 0) return 0;
    if (i < s.size() && s[i] == '\r') i++;
    if (i >= s.size() || s[i] != '\n') return 0;
    i++;
    if (n > int64_t(s.size() - i)) return 0;
    return int64_t(i) + n;
}

int frame_send_doc(HWND frame, HWND target) {
    EDITFRAME* f = frame_find(frame);
    HVIEW v = frame_view(f);
    HTEXT t = v ? v->text : nullptr;
    if (!t || !target || !IsWindow(target) || target == frame) return 0;
    filerec_state(v, FRS_SAVE, f);

    // The block is built beside the document, which stays as it is whatever the target answers.
    // The header holds the password: the image is sized once, so no grown copy is left unwiped.
    std::string head = transfer_header(t);
    head += "\n";
    const std::string count = std::to_string(head.size()) + "\n";
    const uint64_t len = count.size() + head.size() + uint64_t(text_len(t));
    std::string image;
    image.reserve(sizeof len + len);
    image.append(reinterpret_cast<const char*>(&len), sizeof len);
    image += count;
    image += head;
    explicit_bzero(head.data(), head.size());
    image += text_range_string(t, 0, text_len(t));
    COPYDATA cd{TRANSFER_ID, uint32_t(image.size()), image.data()};
    const int64_t answer = win_send_ptr(target, WM_COPYDATA, reinterpret_cast<uint64_t>(frame), &cd);
    explicit_bzero(image.data(), image.size());
    if (answer != kTookIt) return 0;
    t->modified = 0;
    t->hasfile = 0;
    if (v->hwnd) PostMessage(v->hwnd, WM_VIEWOP, kRunCommand, kCloseView);
    return 1;
}

HTEXT open_doc_passwords() {
    std::string all;
    for (EDITFRAME* f = editframe_list; f; f = f->next)
        frame_each_text(f, [&](HTEXT t) {
            if (t && t->password && *t->password) {
                all += t->password;
                all += '\n';
            }
        });
    if (all.empty()) return nullptr;
    HTEXT out = text_new();
    if (out) {
        tobj_setproc(out, wiping_proc);
        // Sized once, so that no grown copy of the passwords is left behind unwiped.
        text_initbuf(out, all.size() + 16);
        text_addtext(out, all.c_str());
        text_rewind(out);
    }
    explicit_bzero(all.data(), all.size());
    return out;
}

void list_keys_add(HVIEW view) {
    KEYSTATE* ks = view ? view_keymap(view) : nullptr;
    if (!ks || !ks->table) return;
    text_rewind(ks->table);
    text_addtext(ks->table, kListKeys);
    text_rewind(ks->table);
}

HTEXT cmdref_new() {
    HTEXT t = text_new();
    if (!t) return nullptr;
    tobj_setproc(t, cmdref_proc);
    HTEXT ref = help_text(kCmdRef);
    if (ref) text_rewind(ref);
    t->procdata = ref;
    return t;
}

int view_link_jump(HVIEW view) {
    if (!view || !view->text) return 0;
    HTEXT t = view->text;
    caret_to_text(view);
    const int64_t cur = text_getcur(t);
    const std::string s = text_string(t);
    size_t start = size_t(std::max<int64_t>(0, std::min<int64_t>(cur, int64_t(s.size()))));
    while (start > 0 && s[start - 1] != '\n') start--;
    size_t end = s.find('\n', start);
    if (end == std::string::npos) end = s.size();
    const size_t at = size_t(cur) - start;
    const std::string line = s.substr(start, end - start);
    // The links of the line: the inner text between a tag-open byte and a tag-close byte.
    std::string inner;
    for (int pass = 0; pass < 2 && inner.empty(); pass++) {
        for (size_t o = line.find('\x1F'); o != std::string::npos; o = line.find('\x1F', o + 1)) {
            const size_t c = line.find('\x1E', o + 1);
            if (c == std::string::npos) break;
            if (pass == 1 || (o < at && at <= c)) {
                inner = line.substr(o + 1, c - o - 1);
                break;
            }
            o = c;
        }
    }
    if (inner.empty()) return 0;
    // The reference on a line of its own, named like the document so that relative paths
    // resolve against its folder.
    HTEXT tmp = text_newstr((inner + "\n").c_str());
    if (tmp && t->filename) {
        tmp->filename = strdup(t->filename);
        tmp->hasname = 1;
    }
    HTEXT rec = rec_new();
    int done = 0;
    if (tmp && rec && tagjump_parse(tmp, text_cstr(tmp), text_cstr(tmp), rec) > 0) done = tagjump_exec(rec, view);
    text_free(rec);
    text_free(tmp);
    return done;
}
