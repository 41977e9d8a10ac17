// The headless backend: everything the GTK backend does, without a display. Views paint through the
// same core code into their backing surfaces; the clock and the run loop are driven by the test.
#include "platform/headless.h"

#include <glib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>

#include "platform/backend.h"

namespace pf {

std::uint64_t ManualClock::realtimeMs() { return 1704067200000ULL + std::uint64_t(now_); }
double ManualClock::monotonicSeconds() { return now_ / 1000; }
void ManualClock::jump(double ms) {
    if (ms > 0) now_ += ms;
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
        terminated_ = false;
        home_.clear();
        support_.clear();
        resources_.clear();
        resourcesSet_ = false;
        screen_ = kDefaultScreen;
        clock_.reset();
    }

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
            int did = wakes + (fireDue() ? 1 : 0) + displayAll();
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

void Headless::clearRecords() {
    b_.calls_.clear();
    b_.draws_.clear();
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

}  // namespace pf
