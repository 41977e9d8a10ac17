// A keystroke at the end of a document with its status refresh: a plain character typed at the
// very end of a "DIZARO" view that reports to the status bar of its headless frame, from the key
// event to the end of the paint, the status line written anew on the way (the state-changed event
// of the key), in a 1 GB document against a 1 KB one. The character is deleted again, untimed,
// before the next key. --mb=N takes a document of N MB instead of 1 GB.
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
#include "edit/statusfield.h"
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
#include "text/linetab.h"
#include "text/text.h"
#include "text/textadd.h"
#include "ui/window.h"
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
    int64_t eol = 0;  // the end of the text, where the caret stands before each key
    HVIEW bar = nullptr;  // the frame's status bar
    int paints = 0;
    std::vector<double> us;  // microseconds per key

    Doc(const char* n, size_t bytes) : name(n) {
        HTEXT t = text_newbigdoc();
        {
            std::string s = make_text(bytes);
            // Whole lines only: the cut may fall inside a double-byte character.
            s.resize(s.rfind("\r\n", s.size() - 3) + 2);
            for (size_t at = 0; at < s.size(); at += kChunk) {
                text_gotoend(t);
                text_insert(t, s.data() + at, TI_BYTES | static_cast<uint32_t>(std::min(kChunk, s.size() - at)));
            }
            eol = int64_t(s.size());
        }
        t->modified = 0;
        text_linetabinit(t);  // as a loaded document has
        frame = CreateWindowEx(0, bench_w16(u"StatusBenchFrame"), bench_w16(u"vorevovo status"), WND_STYLE_TOPLEVEL,
                               0, 0, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, 0, nullptr, nullptr);
        if (!frame) std::exit(2);
        SetWindowPos(frame, HWND_TOP, 40, 40, kWidth, kHeight, 0);
        v = view_create(t, frame, 0, 0, 0);
        text_free(t);  // the view's reference is the one left
        if (!v) std::exit(2);
        v->ctrlid = 0;
        v->hostflags |= VHF_OWNCMDS;
        v->paneview = 1;
        bar = view_create(nullptr, frame, STATUS_VIEW_STYLE, ID_STATUS, 0);
        if (!bar) std::exit(2);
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
        lines = text_linenumof(v->text, eol);
        settle();
    }
    void focus() {
        win_set_owner(frame);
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
        if (paints == before || text_len(v->text) != len + 1 || caret_offset(v) != eol + 1) {
            std::fprintf(stderr, "%s: paints %d, length %lld of %lld, caret %lld of %lld\n", name, paints - before,
                             static_cast<long long>(text_len(v->text)), static_cast<long long>(len + 1),
                             static_cast<long long>(caret_offset(v)), static_cast<long long>(eol + 1));
            return false;
        }
        if (!status_shows_caret()) {
            std::fprintf(stderr, "%s: status line %s\n", name, last.c_str());
            return false;
        }
        if (timed) us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        // Back to where it was, outside the clock.
        text_setcur(v->text, eol);
        text_delete(v->text, 1);
        caret_sync(v);
        InvalidateRect(v->hwnd, nullptr);
        settle();
        return text_len(v->text) == len && caret_offset(v) == eol;
    }
    // The status line was written for this key: field 5 ends with the caret's line number.
    bool status_shows_caret() {
        const char* s = text_cstr(bar->text);
        std::string line(s ? s : "", size_t(text_len(bar->text)));
        text_empty(bar->text, 0);
        last = line;
        size_t a = 0;
        for (int i = 0; i < 4; i++) {
            a = line.find('\t', a);
            if (a == std::string::npos) return false;
            a++;
        }
        const std::string field = line.substr(a, line.find('\t', a) - a);
        return field.find(std::to_string(lines) + "\x8D\x73") != std::string::npos;  // 行
    }
    int64_t lines = 0;  // the caret's text line
    std::string last;   // the last status line seen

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

}  // namespace

int main(int argc, char** argv) {
    int keys = 200;
    size_t mb = 1024;
    for (int i = 1; i < argc; i++) {
        if (std::string(argv[i]).rfind("--keys=", 0) == 0) keys = std::max(1, std::atoi(argv[i] + 7));
        if (std::string(argv[i]).rfind("--mb=", 0) == 0) mb = size_t(std::max(1, std::atoi(argv[i] + 5)));
    }
    std::filesystem::path home = bench_temp_home("status");
    mac_msg_init();
    mac_key_reset();
    AppDelegate delegate;
    pf::App::shared().setDelegate(&delegate);
    bench_register_frame_class(u"StatusBenchFrame");

    Doc small("1KB", size_t(1) << 10);
    const std::string bigname = mb == 1024 ? "1GB" : std::to_string(mb) + "MB";
    Doc big(bigname.c_str(), mb << 20);
    int status = 0;
    for (Doc* d : {&small, &big}) {
        d->focus();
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
                    std::fprintf(stderr, "status: a key in the %s view was not typed, painted or shown in the status line\n", d->name);
                    status = 1;
                    break;
                }
        }
    }
    for (Doc* d : {&small, &big}) {
        std::vector<double> s = d->us;
        std::sort(s.begin(), s.end());
        double p10 = s.empty() ? 0 : s[s.size() / 10], p90 = s.empty() ? 0 : s[s.size() * 9 / 10];
        std::printf("status/%s  keys %zu  median %9.1f us  p10 %9.1f us  p90 %9.1f us  rows %lld\n", d->name,
                    s.size(), d->median(), p10, p90, static_cast<long long>(view_line_total(d->v)));
    }
    double ratio = small.median() > 0 ? big.median() / small.median() : -1.0;
    std::printf("\nkeystroke at the end with its status refresh, %s document / 1 KB document (goal <= 1.5): %8.2f\n",
                bigname.c_str(), ratio);
    std::fflush(stdout);
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
    // The process ends here; its windows and texts go with it.
    std::_Exit(status);
}
