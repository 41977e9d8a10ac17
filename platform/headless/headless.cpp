// The headless backend: everything the GTK backend does, without a display. Views paint through the
// same core code into their backing surfaces; the clock and the run loop are driven by the test.
#include "platform/headless.h"

#include <glib.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <map>

#include "platform/backend.h"

namespace pf {

std::uint64_t ManualClock::realtimeMs() { return 1704067200000ULL + std::uint64_t(now_.load()); }
double ManualClock::monotonicSeconds() { return now_.load() / 1000; }
void ManualClock::jump(double ms) {
    if (ms > 0) now_.store(now_.load() + ms);
}

namespace detail {

class HeadlessBackend;

namespace {

constexpr int kPumpRounds = 10000;  // a wake-up or drawRect that always asks for more never settles
const ScreenInfo kDefaultScreen{{0, 0, 1440, 900}, {0, 0, 1440, 900}, 1};

struct Timer {
    double intervalMs = 0;
    double dueMs = 0;
    std::function<void()> fire;
};

// Temporary folders made for this process; removed at exit.
std::vector<Utf8>& temporaryFolders() {
    static auto* v = new std::vector<Utf8>;
    return *v;
}

void removeTemporaryFolders() {
    for (const Utf8& f : temporaryFolders()) {
        std::error_code ec;
        std::filesystem::remove_all(f, ec);
    }
}

Utf8 makeTemporaryFolder(const char* what) {
    Utf8 pattern = Utf8("vorevovo-") + what + "-XXXXXX";
    GError* err = nullptr;
    char* dir = g_dir_make_tmp(pattern.c_str(), &err);
    if (!dir) {
        g_clear_error(&err);
        return "/nonexistent";
    }
    Utf8 d = dir;
    g_free(dir);
    if (temporaryFolders().empty()) std::atexit(removeTemporaryFolders);
    temporaryFolders().push_back(d);
    return d;
}

void compose(cairo_t* cr, const View& v, double ox, double oy) {
    IRect d = deviceFrame(v);
    cairo_save(cr);
    cairo_rectangle(cr, ox, oy, d.w, d.h);
    cairo_clip(cr);
    cairo_set_source_surface(cr, backingSurface(v), ox, oy);
    cairo_paint(cr);
    for (const View* s : v.subviews()) {
        if (s->isHidden()) continue;
        IRect c = deviceFrame(*s);
        compose(cr, *s, ox + c.x, oy + c.y);
    }
    cairo_restore(cr);
}

int displayTree(View& v) {
    if (v.isHidden()) return 0;
    int n = displayView(v) ? 1 : 0;
    // Copied: a drawRect may change the tree.
    std::vector<View*> subs = v.subviews();
    for (View* s : subs) n += displayTree(*s);
    return n;
}

}  // namespace

class HeadlessWindowPeer;

class HeadlessBackend final : public BackendImpl {
public:
    HeadlessBackend() : api_(*this) {}

    Backend kind() const override { return Backend::Headless; }
    bool start(int&, char**&) override { return true; }
    int run() override {
        finishLaunching();
        return 0;
    }
    void terminate() override { terminated_ = true; }

    void postWake() override {
        std::lock_guard lock(wakeLock_);
        pendingWakes_++;
        wakesPosted_++;
    }

    TimerId addTimer(double seconds, std::function<void()> fire) override {
        auto t = std::make_shared<Timer>();
        t->intervalMs = seconds * 1000;
        t->dueMs = clock_.nowMs() + t->intervalMs;
        t->fire = std::move(fire);
        TimerId id = ++nextTimer_;
        timers_[id] = std::move(t);
        return id;
    }

    void removeTimer(TimerId id) override { timers_.erase(id); }
    void runUntil(double seconds) override { advance(seconds * 1000); }
    Clock& clock() override { return clock_; }
    ScreenInfo mainScreen() override { return screen_; }
    std::unique_ptr<WindowPeer> createWindow(Window& w, ViewPeer&) override;
    std::unique_ptr<ViewPeer> createView(View&) override { return std::make_unique<ViewPeer>(); }
    Headless* headless() override { return &api_; }

    void note(CallRecord&& c) override { calls_.push_back(std::move(c)); }
    bool recordsDrawing() const override { return true; }
    void draw(DrawRecord&& d) override { draws_.push_back(std::move(d)); }
    void measured(const Utf16& text) override { measures_.push_back(text); }

    Utf8 home() override {
        if (home_.empty()) home_ = defaultHome();
        return home_;
    }
    Utf8 userSupport() override {
        if (support_.empty()) support_ = makeTemporaryFolder("support");
        return support_;
    }
    Utf8 documents() override { return home() + "/Documents"; }
    Utf8 desktop() override { return home() + "/Desktop"; }
    Utf8 resourceFolder() override { return resourcesSet_ ? resources_ : BackendImpl::resourceFolder(); }
    // A test's own resource folder stands alone.
    Utf8 generatedResourceFolder() override {
        return resourcesSet_ ? Utf8() : BackendImpl::generatedResourceFolder();
    }

    // ---- what Headless hands out ----
    void reset() {
        timers_.clear();
        {
            std::lock_guard lock(wakeLock_);
            pendingWakes_ = 0;
            wakesPosted_ = 0;
        }
        calls_.clear();
        draws_.clear();
        clearMeasures();
        terminated_ = false;
        home_.clear();
        support_.clear();
        resources_.clear();
        resourcesSet_ = false;
        screen_ = kDefaultScreen;
        clock_.reset();
        resetKeys();
        resetModal();
        resetClip();
        resetPanels();
    }

    // ---- modal loops and alerts ----
    struct Session {
        bool stopped = false;
        int code = 0;
    };
    struct ModalStep {
        std::function<void()> action;
        double advanceMs = 0;
    };

    void resetModal() {
        steps_.clear();
        alertAnswers_.clear();
        alerts_.clear();
    }

    int runModal(Window& w, bool exclusive) override {
        modalFront(w, exclusive);
        sessions_.push_back({});
        std::size_t me = sessions_.size() - 1;
        pump();
        while (!sessions_[me].stopped && !steps_.empty()) {
            ModalStep step = std::move(steps_.front());
            steps_.pop_front();
            if (step.action) step.action();
            pump();
            for (double ms = step.advanceMs; ms > 0 && !sessions_[me].stopped; ms -= 10) {
                clock_.jump(std::min(10.0, ms));
                pump();
            }
        }
        int code = sessions_[me].stopped ? sessions_[me].code : App::kModalScriptEnded;
        sessions_.pop_back();
        return code;
    }

    // The innermost session is the one not yet returned; a second stop before it returns changes nothing.
    void stopModal(int code) override {
        if (sessions_.empty() || sessions_.back().stopped) return;
        sessions_.back().stopped = true;
        sessions_.back().code = code;
    }

    int modalDepth() const override { return int(sessions_.size()); }

    AlertAnswer runAlert(const Alert& a) override {
        alerts_.push_back(a);
        if (alertAnswers_.empty()) return {a.cancelButton, false};
        AlertAnswer r = alertAnswers_.front();
        alertAnswers_.pop_front();
        return r;
    }

    std::vector<Session> sessions_;
    std::deque<ModalStep> steps_;
    std::deque<AlertAnswer> alertAnswers_;
    std::vector<Alert> alerts_;

    // ---- pasteboard, workspace and identifiers ----
    void resetClip() {
        pasteboard_ = {};
        opened_.clear();
        uuids_ = 0;
    }

    bool openURI(const Utf8& uri) override {
        opened_.push_back(uri);
        return true;
    }

    Utf8 uuid() override {
        std::uint64_t n = ++uuids_;
        char buf[40];
        std::snprintf(buf, sizeof buf, "00000000-0000-4000-8000-%012llX", static_cast<unsigned long long>(n));
        return buf;
    }

    std::vector<Utf8> opened_;
    std::atomic<std::uint64_t> uuids_{0};

    // ---- keys (keyboard input) ----
    void resetKeys() {
        imeTakes_ = false;
        imeKeys_.clear();
        imeDiscards_ = 0;
        pressed_ = nullptr;
    }

    // The input method takes a key only when the test says so; it records every key it is handed.
    bool imeFilter(View&, const KeyEvent& k) override {
        imeKeys_.push_back(k);
        return imeTakes_;
    }

    View* keyView() override { return main_ ? main_->firstResponder() : nullptr; }
    void imeDiscard(View&) override { imeDiscards_++; }

    bool imeTakes_ = false;
    std::vector<KeyEvent> imeKeys_;
    int imeDiscards_ = 0;
    View* pressed_ = nullptr;  // the view that took the button press under way

    // ---- panels, sound ----
    void resetPanels() {
        openAnswers_.clear();
        saveAnswers_.clear();
        panels_.clear();
        unscripted_ = 0;
        colorPanelState() = {};
        fontPanelState() = {};
        std::lock_guard lock(uiLock_);
        uiCalls_.clear();
    }

    std::optional<Utf8> answerPanel(std::deque<std::optional<Utf8>>& q, bool save, const Utf8* folder,
                                    const Utf8* name, const Utf8* title) {
        Headless::PanelRecord r;
        r.save = save;
        if (folder) r.folder = *folder;
        if (name) r.name = *name;
        if (title) r.title = *title;
        panels_.push_back(std::move(r));
        if (q.empty()) {
            unscripted_++;
            pf::log(save ? "headless: a save panel ran with no answer queued" : "headless: an open panel ran with no answer queued");
            return std::nullopt;
        }
        std::optional<Utf8> a = std::move(q.front());
        q.pop_front();
        return a;
    }

    std::optional<Utf8> openPanel(const Utf8* folder, const Utf8* title) override {
        return answerPanel(openAnswers_, false, folder, nullptr, title);
    }
    std::optional<Utf8> savePanel(const Utf8* folder, const Utf8* name, const Utf8* title) override {
        return answerPanel(saveAnswers_, true, folder, name, title);
    }

    Utf8 audioSink() override { return "fakesink sync=true"; }

    void invokeOnUiThread(std::function<void()> f) override {
        std::lock_guard lock(uiLock_);
        uiCalls_.push_back(std::move(f));
    }

    int runUiCalls() {
        std::deque<std::function<void()>> calls;
        {
            std::lock_guard lock(uiLock_);
            calls.swap(uiCalls_);
        }
        for (auto& f : calls) f();
        return int(calls.size());
    }

    std::deque<std::optional<Utf8>> openAnswers_, saveAnswers_;
    std::vector<Headless::PanelRecord> panels_;
    int unscripted_ = 0;
    std::mutex uiLock_;
    std::deque<std::function<void()>> uiCalls_;

    bool fireDue() {
        double now = clock_.nowMs();
        std::vector<TimerId> due;
        for (auto& [id, t] : timers_)
            if (t->dueMs <= now) due.push_back(id);
        for (TimerId id : due) {
            auto it = timers_.find(id);
            if (it == timers_.end()) continue;  // removed by an earlier callback
            std::shared_ptr<Timer> t = it->second;
            t->dueMs = clock_.nowMs() + t->intervalMs;  // no catch-up
            t->fire();
        }
        return !due.empty();
    }

    int displayAll() {
        int n = 0;
        std::vector<Window*> ws = windows_;
        for (Window* w : ws)
            if (std::find(windows_.begin(), windows_.end(), w) != windows_.end() && w->isVisible())
                n += displayTree(w->contentView());
        return n;
    }

    int pump() {
        int work = 0;
        for (int round = 0; round < kPumpRounds; round++) {
            int wakes;
            {
                std::lock_guard lock(wakeLock_);
                wakes = pendingWakes_;
                pendingWakes_ = 0;
            }
            for (int i = 0; i < wakes; i++) deliverWake();
            int did = wakes + runUiCalls() + (fireDue() ? 1 : 0) + displayAll();
            if (!did) return work;
            work += did;
        }
        pf::log("headless: pump still busy after 10000 rounds; something keeps asking for more");
        return work;
    }

    void advance(double ms) {
        while (ms > 0) {
            double step = std::min(10.0, ms);
            clock_.jump(step);
            pump();
            ms -= step;
        }
    }

    void stall(double ms) {
        clock_.jump(ms);
        pump();
    }

    int wakesPosted() const {
        std::lock_guard lock(wakeLock_);
        return wakesPosted_;
    }

    // Window order: front of the vector = frontmost.
    void added(Window* w) { windows_.push_back(w); }
    void removed(Window* w) {
        windows_.erase(std::remove(windows_.begin(), windows_.end(), w), windows_.end());
        order_.erase(std::remove(order_.begin(), order_.end(), w), order_.end());
        if (main_ == w) main_ = nullptr;
    }
    void broughtFront(Window* w, bool makeKey) {
        order_.erase(std::remove(order_.begin(), order_.end(), w), order_.end());
        order_.insert(order_.begin(), w);
        if (makeKey) makeMain(w);
    }
    void tookOut(Window* w) {
        order_.erase(std::remove(order_.begin(), order_.end(), w), order_.end());
        if (main_ == w) makeMain(nullptr);
    }
    void makeMain(Window* w) {
        Window* old = main_;
        if (old == w) return;
        main_ = w;
        if (old) old->impl->setMain(false);
        if (w) w->impl->setMain(true);
    }

    std::vector<WindowRecord> records() const {
        std::vector<WindowRecord> out;
        for (Window* w : windows_) {
            WindowRecord r;
            r.window = w;
            r.title = w->title();
            r.frame = w->frame();
            r.visible = w->isVisible();
            r.main = w->impl->main;
            r.level = w->impl->level;
            auto it = std::find(order_.begin(), order_.end(), w);
            r.order = it == order_.end() ? -1 : int(it - order_.begin());
            out.push_back(std::move(r));
        }
        return out;
    }

    ManualClock clock_;
    Headless api_;
    mutable std::mutex wakeLock_;
    int pendingWakes_ = 0, wakesPosted_ = 0;
    std::map<TimerId, std::shared_ptr<Timer>> timers_;
    TimerId nextTimer_ = 0;
    std::vector<Window*> windows_, order_;
    Window* main_ = nullptr;
    std::vector<CallRecord> calls_;
    std::vector<DrawRecord> draws_;
    std::vector<Utf16> measures_;  // guarded by pangoLock()
    void clearMeasures() {
        std::lock_guard lock(pangoLock());
        measures_.clear();
    }
    bool terminated_ = false;
    ScreenInfo screen_ = kDefaultScreen;
    Utf8 home_, support_, resources_;
    bool resourcesSet_ = false;

private:
    // One temporary home per process, so that tests never touch the user's real folders.
    static Utf8 defaultHome() {
        static Utf8* h = new Utf8(makeTemporaryFolder("home"));
        return *h;
    }
};

class HeadlessWindowPeer final : public WindowPeer {
public:
    HeadlessWindowPeer(HeadlessBackend& b, Window& w) : b_(b), w_(w) { b_.added(&w_); }
    ~HeadlessWindowPeer() override { b_.removed(&w_); }
    void orderFront(bool makeKey) override { b_.broughtFront(&w_, makeKey); }
    void orderOut() override { b_.tookOut(&w_); }

private:
    HeadlessBackend& b_;
    Window& w_;
};

std::unique_ptr<WindowPeer> HeadlessBackend::createWindow(Window& w, ViewPeer&) {
    return std::make_unique<HeadlessWindowPeer>(*this, w);
}

namespace {
const bool registered = registerBackend(Backend::Headless, []() -> BackendImpl* { return new HeadlessBackend; });
}

}  // namespace detail

// ---------------- Headless ----------------

void Headless::reset() { b_.reset(); }
ManualClock& Headless::clock() { return b_.clock_; }
void Headless::advance(double ms) { b_.advance(ms); }
void Headless::stall(double ms) { b_.stall(ms); }
int Headless::pump() { return b_.pump(); }
int Headless::wakeEventsPosted() const { return b_.wakesPosted(); }
std::size_t Headless::timerCount() const { return b_.timers_.size(); }
bool Headless::terminated() const { return b_.terminated_; }
std::vector<WindowRecord> Headless::windows() const { return b_.records(); }
const std::vector<CallRecord>& Headless::calls() const { return b_.calls_; }
const std::vector<DrawRecord>& Headless::drawCalls() const { return b_.draws_; }
std::vector<Utf16> Headless::measures() const {
    std::lock_guard lock(detail::pangoLock());
    return b_.measures_;
}

void Headless::clearRecords() {
    b_.calls_.clear();
    b_.draws_.clear();
    b_.clearMeasures();
}

void Headless::closeButton(Window& w) { w.impl->closeButton(); }

void Headless::resize(Window& w, Size s) {
    Rect f = w.frame();
    w.impl->systemFrame({f.x, f.y + f.h - s.h, s.w, s.h});
}

void Headless::activate(Window& w) { b_.makeMain(&w); }

bool Headless::screenshot(Window& w, const Utf8& path) {
    detail::displayTree(w.contentView());
    detail::IRect d = detail::deviceFrame(w.contentView());
    cairo_surface_t* canvas = cairo_image_surface_create(CAIRO_FORMAT_RGB24, d.w, d.h);
    cairo_t* cr = cairo_create(canvas);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    detail::compose(cr, w.contentView(), 0, 0);
    cairo_destroy(cr);
    bool ok = cairo_surface_write_to_png(canvas, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(canvas);
    return ok;
}

std::uint32_t Headless::pixel(const View& v, int x, int y) const {
    cairo_surface_t* s = detail::backingSurface(v);
    int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    if (x < 0 || y < 0 || x >= w || y >= h) return 0;
    cairo_surface_flush(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    return reinterpret_cast<const std::uint32_t*>(data + y * cairo_image_surface_get_stride(s))[x];
}

void Headless::setScreen(const ScreenInfo& s) { b_.screen_ = s; }
void Headless::setHome(const Utf8& p) { b_.home_ = p; }
void Headless::setSupport(const Utf8& p) { b_.support_ = p; }

void Headless::setResources(const Utf8& p) {
    b_.resources_ = p;
    b_.resourcesSet_ = true;
}

// ---- modal loops and alerts ----

void Headless::modalStep(std::function<void()> action, double advanceMs) {
    b_.steps_.push_back({std::move(action), advanceMs});
}
std::size_t Headless::modalStepsLeft() const { return b_.steps_.size(); }
void Headless::answerAlert(AlertAnswer a) { b_.alertAnswers_.push_back(a); }
const std::vector<Alert>& Headless::alertsShown() const { return b_.alerts_; }

// ---- pasteboard, workspace and identifiers ----

std::map<Utf8, Utf8> Headless::pasteboard() const { return b_.pasteboard_.values; }

void Headless::setPasteboard(const std::map<Utf8, Utf8>& contents) {
    b_.pasteboard_.declared.clear();
    for (const auto& [type, value] : contents) b_.pasteboard_.declared.push_back(type);
    b_.pasteboard_.values = contents;
}

const std::vector<Utf8>& Headless::opened() const { return b_.opened_; }

// ---- keys (keyboard input) ----

namespace {

struct NamedKey {
    const char* name;
    unsigned keysym;
};
// The keys that have no character of their own, by their X names (and a few short ones).
constexpr NamedKey kNamedKeys[] = {
    {"BackSpace", 0xFF08}, {"Tab", 0xFF09},      {"ISO_Left_Tab", 0xFE20}, {"Return", 0xFF0D},
    {"KP_Enter", 0xFF8D},  {"Escape", 0xFF1B},   {"Home", 0xFF50},         {"Left", 0xFF51},
    {"Up", 0xFF52},        {"Right", 0xFF53},    {"Down", 0xFF54},         {"Page_Up", 0xFF55},
    {"Page_Down", 0xFF56}, {"End", 0xFF57},      {"Insert", 0xFF63},       {"Delete", 0xFFFF},
    {"space", 0x20},       {"minus", 0x2D},      {"yen", 0xA5},            {"F1", 0xFFBE},
    {"F2", 0xFFBF},        {"F3", 0xFFC0},       {"F4", 0xFFC1},           {"F5", 0xFFC2},
    {"F6", 0xFFC3},        {"F7", 0xFFC4},       {"F8", 0xFFC5},           {"F9", 0xFFC6},
    {"F10", 0xFFC7},       {"F11", 0xFFC8},      {"F12", 0xFFC9},
    {"Muhenkan", 0xFF22},  {"Henkan", 0xFF23},   {"Hiragana_Katakana", 0xFF27}, {"Zenkaku_Hankaku", 0xFF2A},
};

// Shift on a US keyboard: the digit row and the punctuation keys.
char32_t shifted(char32_t c) {
    static const char kFrom[] = "1234567890-=[];',./`\\";
    static const char kTo[] = "!@#$%^&*()_+{}:\"<>?~|";
    for (int i = 0; kFrom[i]; i++)
        if (char32_t(kFrom[i]) == c) return char32_t(kTo[i]);
    if (c >= 'a' && c <= 'z') return c - 32;
    return c;
}

// The X keycode (evdev + 8) of the digit row and the minus key on a US keyboard; 0 for others.
unsigned hardwareOf(char32_t base) {
    if (base >= '1' && base <= '9') return 10 + (base - '1');
    if (base == '0') return 19;
    if (base == '-') return 20;
    return 0;
}

}  // namespace

bool Headless::key(const std::string& spec) {
    std::uint32_t mods = 0;
    std::string rest = spec;
    for (;;) {
        std::size_t plus = rest.find('+');
        if (plus == std::string::npos || plus + 1 == rest.size()) break;
        std::string m = rest.substr(0, plus);
        if (m == "shift") mods |= kShift;
        else if (m == "ctrl") mods |= kControl;
        else if (m == "alt" || m == "option") mods |= kOption;
        else if (m == "cmd" || m == "super") mods |= kCommand;
        else return false;
        rest = rest.substr(plus + 1);
    }
    View* v = b_.keyView();
    if (!v) return false;
    static const std::pair<const char*, std::uint32_t> kModifierKeys[] = {
        {"shift", kShift}, {"ctrl", kControl}, {"alt", kOption}, {"option", kOption}, {"cmd", kCommand}};
    for (const auto& [name, bit] : kModifierKeys) {
        if (rest != name) continue;
        // A tap: the modifier goes down with the others held, then up again.
        KeyEvent down;
        down.isModifierChange = true;
        down.modifierFlags = mods | bit;
        v->flagsChanged(down);
        KeyEvent up = down;
        up.modifierFlags = mods;
        if (View* still = b_.keyView()) still->flagsChanged(up);
        return true;
    }
    unsigned keysym = 0;
    char32_t unicode = 0;
    unsigned hardware = 0;
    for (const NamedKey& n : kNamedKeys)
        if (rest == n.name) keysym = n.keysym;
    if (keysym == 0x20 || keysym == 0x2D || keysym == 0xA5) unicode = keysym;
    if (!keysym) {
        gunichar c = g_utf8_get_char_validated(rest.c_str(), -1);
        if (rest.empty() || c == gunichar(-1) || c == gunichar(-2) ||
            std::size_t(g_utf8_next_char(rest.c_str()) - rest.c_str()) != rest.size())
            return false;
        unicode = c;
        keysym = c < 0x100 ? c : 0x1000000 + c;
    }
    if (unicode) {
        hardware = hardwareOf(unicode);
        if (mods & kShift) unicode = shifted(unicode);
        keysym = unicode < 0x100 ? unicode : 0x1000000 + unicode;
    }
    if (keysym == 0xFF09 && (mods & kShift)) keysym = 0xFE20;  // Shift+Tab, as X reports it
    return key(detail::keyEventFromKeysym(keysym, unicode, hardware, mods));
}

bool Headless::key(const KeyEvent& k) {
    View* v = b_.keyView();
    if (!v) return false;
    if (k.isModifierChange)
        v->flagsChanged(k);
    else
        v->keyDown(k);
    return true;
}

void Headless::imeTakesKeys(bool takes) { b_.imeTakes_ = takes; }
const std::vector<KeyEvent>& Headless::imeKeys() const { return b_.imeKeys_; }

void Headless::imeCommit(View& v, const Utf16& s) {
    if (v.hasMarkedText()) v.unmarkText();
    v.insertText(s, {TextRange::NotFound, 0});
}

void Headless::imePreedit(View& v, const Utf16& s, TextRange selected) {
    if (s.empty()) {
        if (v.hasMarkedText()) v.unmarkText();
        return;
    }
    v.setMarkedText(s, selected, {TextRange::NotFound, 0});
}

void Headless::imeCancel(View& v) {
    if (v.hasMarkedText()) v.unmarkText();
}

int Headless::imeDiscards() const { return b_.imeDiscards_; }

// ---- mouse (mouse, wheel and touch input) ----

namespace {

View* hitView(View& v, Point inWindow) {
    if (v.isHidden()) return nullptr;
    const auto& subs = v.subviews();
    for (auto it = subs.rbegin(); it != subs.rend(); ++it)
        if (View* hit = hitView(**it, inWindow)) return hit;
    Point p = v.convertFromWindow(inWindow);
    Rect b = v.bounds();
    return p.x >= 0 && p.y >= 0 && p.x < b.w && p.y < b.h ? &v : nullptr;
}

MouseEvent mouseEvent(Window& w, Point at, int clicks, int button, std::uint32_t mods, double t) {
    MouseEvent e;
    e.locationInWindow = at;
    e.clickCount = clicks;
    e.button = button;
    e.modifierFlags = mods;
    e.timestamp = t;
    e.window = &w;
    return e;
}

}  // namespace

View* Headless::viewAt(Window& w, Point inWindow) const { return hitView(w.contentView(), inWindow); }

bool Headless::mouseDown(Window& w, Point at, int clicks, std::uint32_t mods) {
    View* v = viewAt(w, at);
    if (!v) return false;
    b_.pressed_ = v;
    v->mouseDown(mouseEvent(w, at, clicks, 0, mods, b_.clock_.monotonicSeconds()));
    return true;
}

bool Headless::drag(Window& w, Point at) {
    if (!b_.pressed_) return false;
    b_.pressed_->mouseDragged(mouseEvent(w, at, 1, 0, 0, b_.clock_.monotonicSeconds()));
    return true;
}

bool Headless::mouseUp(Window& w, Point at, std::uint32_t mods) {
    View* v = b_.pressed_;
    if (!v) return false;
    b_.pressed_ = nullptr;
    v->mouseUp(mouseEvent(w, at, 1, 0, mods, b_.clock_.monotonicSeconds()));
    return true;
}

bool Headless::rightMouseDown(Window& w, Point at) {
    View* v = viewAt(w, at);
    if (!v) return false;
    b_.pressed_ = v;
    v->rightMouseDown(mouseEvent(w, at, 1, 1, 0, b_.clock_.monotonicSeconds()));
    return true;
}

bool Headless::rightMouseUp(Window& w, Point at) {
    View* v = b_.pressed_;
    if (!v) return false;
    b_.pressed_ = nullptr;
    v->rightMouseUp(mouseEvent(w, at, 1, 1, 0, b_.clock_.monotonicSeconds()));
    return true;
}

void Headless::scroll(View& v, double dx, double dy) {
    ScrollEvent e;
    e.deltaX = dx;
    e.deltaY = dy;
    v.scrollWheel(e);
}

void Headless::magnify(View& v, double m) { v.magnify(m); }

void Headless::mouseMovedTo(Point screen, Window* over) {
    AppEvent a;
    a.kind = AppEvent::MouseMoved;
    a.screenLocation = screen;
    a.timestamp = b_.clock_.monotonicSeconds();
    a.window = over;
    detail::deliverEvent(a);
}
void Headless::touches(View& v, const std::vector<Point>& points) { v.touchesBegan(points); }

// ---- panels (drag and drop, menu actions and panels) ----

void Headless::queueOpenPanel(std::optional<Utf8> path) { b_.openAnswers_.push_back(std::move(path)); }
void Headless::queueSavePanel(std::optional<Utf8> path) { b_.saveAnswers_.push_back(std::move(path)); }
const std::vector<Headless::PanelRecord>& Headless::panelsShown() const { return b_.panels_; }
int Headless::unscriptedPanels() const { return b_.unscripted_; }

Headless::FloatingPanel Headless::colorPanel() const {
    const detail::ColorPanelState& s = detail::colorPanelState();
    return {s.exists, s.exists && s.visible, s.showsAlpha, s.level};
}

Headless::FloatingPanel Headless::fontPanel() const {
    const detail::FontPanelState& s = detail::fontPanelState();
    return {s.exists, s.exists && s.visible, false, s.level};
}

void Headless::userPicksColor(Color c) { detail::colorPanelState().color = c; }
void Headless::userPicksFont(const Font& f) { detail::fontPanelState().font = f; }
void Headless::userClosesColorPanel() { detail::colorPanelState().visible = false; }
void Headless::userClosesFontPanel() { detail::fontPanelState().visible = false; }

// ---- drops and standard menu actions ----

bool Headless::dropFiles(View& v, const std::vector<Utf8>& paths) {
    if (!v.registeredForFileDrops()) return false;
    DragInfo info;
    info.paths = paths;
    if (v.draggingEntered(info) == DragOp::None) return false;
    if (v.draggingUpdated(info) == DragOp::None) {
        v.draggingExited();
        return false;
    }
    if (!v.performDrop(info)) return false;
    v.concludeDrop(info);
    return true;
}

void Headless::standardAction(View& v, StandardAction a) { v.standardAction(a); }

}  // namespace pf
