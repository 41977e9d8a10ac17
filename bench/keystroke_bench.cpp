// Keystroke to painted row: a plain character typed at the end of line 1 of a "DIZARO" view in a
// headless top-level window, from the key event the backend builds to the end of the paint that
// shows it on the view's backing surface, in a 1 GB document against a 1 KB one. The key goes
// through the view's window (WM_KEYDOWN, then WM_CHAR as typed input), the posted insertion
// runs, and the pump paints the dirty row. The character is deleted again, untimed, before the
// next key, and the clock moves on as between a typist's keys, so every key starts alike.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_home.h"
#include "bench/bench_window.h"
#include "bench/bench_text.h"
#include "edit/caret.h"
#include "edit/viewop.h"
#include "frame/keytab.h"
#include "frame/AppDelegate.h"
#include "host/focus.h"
#include "host/geom.h"
#include "host/key.h"
#include "host/msg.h"
#include "host/winmsg.h"
#include "host/winview.h"
#include "host/wnd.h"
#include "platform/headless.h"
#include "text/text.h"
#include "text/textadd.h"
#include "view/displine.h"
#include "view/dizaro.h"
#include "view/font.h"
#include "view/keymap.h"
#include "view/viewapply.h"
#include "view/viewwnd.h"

namespace {

using Clock = std::chrono::steady_clock;


constexpr size_t kChunk = size_t(1) << 26;  // one insert takes at most TI_LENMASK bytes
constexpr int kWidth = 800, kHeight = 600;

struct Doc {
    const char* name;
    HWND frame = nullptr;
    HVIEW v = nullptr;
    int64_t eol = 0;  // end of line 1, where the caret stands before each key
    int paints = 0;
    std::vector<double> us;  // microseconds per key

    Doc(const char* n, size_t bytes) : name(n) {
        HTEXT t = text_newbigdoc();
        {
            std::string s = make_text(bytes);
            for (size_t at = 0; at < s.size(); at += kChunk) {
                text_gotoend(t);
                text_insert(t, s.data() + at, TI_BYTES | static_cast<uint32_t>(std::min(kChunk, s.size() - at)));
            }
            eol = int64_t(s.find("\r\n"));
        }
        t->modified = 0;
        frame = CreateWindowEx(0, bench_w16(u"KeystrokeBenchFrame"), bench_w16(u"vorevovo keystroke"), WND_STYLE_TOPLEVEL,
                               0, 0, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, 0, nullptr, nullptr);
        if (!frame) std::exit(2);
        SetWindowPos(frame, HWND_TOP, 40, 40, kWidth, kHeight, 0);
        v = view_create(t, frame, 0, 0, 0);
        text_free(t);  // the view's reference is the one left
        if (!v) std::exit(2);
        v->ctrlid = 0;
        v->hostflags |= VHF_OWNCMDS;
        if (VIEWFONT* f = font_select(v, nullptr, 140, 0, 0)) font_apply_to_view(v, f, nullptr);
        SetWindowPos(v->hwnd, HWND_TOP, 0, 0, kWidth, kHeight, SWP_NOZORDER);
        // A key map that binds nothing: a plain character is typed input.
        view_keymap_build(v);
        text_empty(v->keys->table, 0);
        text_rewind(v->keys->table);
        view_layout_reset(v);
        view_set_hook(v, bench_count_paints, &paints);
        ShowWindow(frame, SW_SHOWNORMAL);
        focus();
        text_setcur(v->text, eol);
        caret_sync(v);
        settle();
    }
    void focus() {
        pf::headless()->activate(*frame->nswindow);
        SetFocus(v->hwnd);
        pf::headless()->pump();
    }
    // What passes between two keys of a typist: timers fire, dirty views paint.
    static void settle() {
        pf::headless()->advance(200);
        pf::headless()->pump();
    }
    // One key, timed from the key event to the end of the paint that shows it.
    bool type_one(bool timed) {
        int before = paints;
        int64_t len = text_len(v->text);
        Clock::time_point t0 = Clock::now();
        if (!pf::headless()->key("x")) return false;
        pf::headless()->pump();
        Clock::time_point t1 = Clock::now();
        if (paints == before || text_len(v->text) != len + 1 || caret_offset(v) != eol + 1) return false;
        if (timed) us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        // Back to where it was, outside the clock.
        text_setcur(v->text, eol);
        text_delete(v->text, 1);
        caret_sync(v);
        InvalidateRect(v->hwnd, nullptr);
        settle();
        return text_len(v->text) == len && caret_offset(v) == eol;
    }
    // Row 1 on the backing surface, as premultiplied pixels.
    std::vector<uint32_t> row1() const {
        std::vector<uint32_t> px;
        int rowh = std::max<int>(v->linepitch, 1);
        for (int y = 0; y < rowh; y++)
            for (int x = 0; x < kWidth; x++) px.push_back(pf::headless()->pixel(*v->hwnd->nsview, x, y));
        return px;
    }
    double median() const {
        std::vector<double> s = us;
        if (s.empty()) return 0;
        std::sort(s.begin(), s.end());
        size_t m = s.size() / 2;
        return s.size() % 2 ? s[m] : (s[m - 1] + s[m]) / 2;
    }
};

// The typed character must reach the backing surface at row 1: row 1 differs after the key,
// differs between two different characters (so the glyph itself was painted, not only the
// caret), and is as before once the character is deleted.
bool row1_shows_the_key(Doc& d) {
    auto typed = [&](const char* key) {
        int p = d.paints;
        std::vector<uint32_t> px;
        if (pf::headless()->key(key)) {
            pf::headless()->pump();
            if (d.paints > p) px = d.row1();
        }
        text_setcur(d.v->text, d.eol);
        text_delete(d.v->text, 1);
        caret_sync(d.v);
        InvalidateRect(d.v->hwnd, nullptr);
        Doc::settle();
        return px;
    };
    std::vector<uint32_t> before = d.row1(), x = typed("x"), o = typed("o");
    return !x.empty() && !o.empty() && x != before && o != before && x != o && d.row1() == before;
}

}  // namespace

int main(int argc, char** argv) {
    int keys = 200;
    for (int i = 1; i < argc; i++)
        if (std::string(argv[i]).rfind("--keys=", 0) == 0) keys = std::max(1, std::atoi(argv[i] + 7));
    std::filesystem::path home = bench_temp_home("keystroke");
    mac_msg_init();
    mac_key_reset();
    AppDelegate delegate;
    pf::App::shared().setDelegate(&delegate);
    bench_register_frame_class(u"KeystrokeBenchFrame");

    Doc small("1KB", size_t(1) << 10);
    Doc big("1GB", size_t(1) << 30);
    int status = 0;
    for (Doc* d : {&small, &big}) {
        d->focus();
        if (!row1_shows_the_key(*d)) {
            std::fprintf(stderr, "keystroke: the typed character did not reach row 1 of the %s view\n", d->name);
            status = 1;
        }
        for (int i = 0; i < 5; i++) d->type_one(false);  // warm-up
    }
    // Blocks of keys taken in turn, so that both documents see the same machine.
    const int block = 20;
    for (int done = 0; done < keys && status == 0; done += block) {
        for (Doc* d : {&small, &big}) {
            d->focus();
            Doc::settle();
            for (int i = 0; i < std::min(block, keys - done); i++)
                if (!d->type_one(true)) {
                    std::fprintf(stderr, "keystroke: a key in the %s view was not typed or not painted\n", d->name);
                    status = 1;
                    break;
                }
        }
    }
    for (Doc* d : {&small, &big}) {
        std::vector<double> s = d->us;
        std::sort(s.begin(), s.end());
        double p10 = s.empty() ? 0 : s[s.size() / 10], p90 = s.empty() ? 0 : s[s.size() * 9 / 10];
        std::printf("keystroke/%s  keys %zu  median %9.1f us  p10 %9.1f us  p90 %9.1f us  rows %lld\n", d->name,
                    s.size(), d->median(), p10, p90, static_cast<long long>(view_line_total(d->v)));
    }
    double ratio = small.median() > 0 ? big.median() / small.median() : -1.0;
    std::printf("\nkeystroke to painted row, 1 GB document / 1 KB document (goal <= 1.5): %8.2f\n", ratio);
    std::fflush(stdout);
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
    // The process ends here; its windows and texts go with it.
    std::_Exit(status);
}
