// The application object, the backend registry and pf::init.
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "platform/backend.h"

namespace pf {
namespace detail {
namespace {

struct Registry {
    Factory factories[2] = {nullptr, nullptr};
    BackendImpl* running = nullptr;
};

// Function-local: the backends register from static initialisers of other translation units.
Registry& registry() {
    static Registry r;
    return r;
}

struct AppState {
    AppDelegate* delegate = nullptr;
    std::vector<Utf8> arguments;
};

AppState& appState() {
    static AppState s;
    return s;
}

void keepArguments(int argc, char** argv) {
    auto& args = appState().arguments;
    args.clear();
    for (int i = 0; i < argc && argv && argv[i]; i++) args.emplace_back(argv[i]);
}

class SystemClock : public Clock {
public:
    std::uint64_t realtimeMs() override {
        timespec t{};
        clock_gettime(CLOCK_REALTIME, &t);
        return std::uint64_t(t.tv_sec) * 1000 + std::uint64_t(t.tv_nsec) / 1000000;
    }
    double monotonicSeconds() override {
        timespec t{};
        clock_gettime(CLOCK_MONOTONIC, &t);
        return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
    }
};

}  // namespace

bool registerBackend(Backend kind, Factory factory) {
    registry().factories[int(kind)] = factory;
    return true;
}

BackendImpl* current() { return registry().running; }

BackendImpl& backend() {
    BackendImpl* b = registry().running;
    if (!b) {
        std::fputs("pf: the platform layer is used before pf::init\n", stderr);
        std::abort();
    }
    return *b;
}

void finishLaunching() {
    if (AppDelegate* d = appState().delegate) d->didFinishLaunching();
}

void deliverWake() {
    AppEvent e;
    e.kind = AppEvent::Wake;
    e.timestamp = backend().clock().monotonicSeconds();
    if (AppDelegate* d = appState().delegate) d->filterEvent(e);
}

void modalFront(Window& w, bool exclusive) {
    if (!exclusive && w.isVisible() && !w.firstResponder()) w.orderFront();
    else w.makeKeyAndOrderFront();
}

bool deliverEvent(const AppEvent& e) {
    AppDelegate* d = appState().delegate;
    return d && d->filterEvent(e);
}

}  // namespace detail

bool init(Backend kind, int& argc, char**& argv) {
    auto& r = detail::registry();
    if (r.running) return r.running->kind() == kind;
    // Blocks of 1 MiB and more are mapped from the system and go back to it when freed. Left to
    // itself glibc raises that bar to the size of the first such block freed and keeps later ones
    // on its heap, so a large document once opened and closed kept tens of MiB resident.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
    detail::Factory f = r.factories[int(kind)];
    if (!f) {
        std::fprintf(stderr, "pf: the %s backend is not linked in\n", kind == Backend::Gtk ? "GTK" : "headless");
        return false;
    }
    detail::BackendImpl* b = f();
    if (!b->start(argc, argv)) {
        delete b;
        return false;
    }
    r.running = b;
    detail::keepArguments(argc, argv);
    return true;
}

bool init(Backend kind) {
    int argc = 0;
    char* none[] = {nullptr};
    char** argv = none;
    return init(kind, argc, argv);
}

Headless* headless() {
    detail::BackendImpl* b = detail::current();
    return b ? b->headless() : nullptr;
}

namespace detail {
Clock& systemClock() {
    static SystemClock system;
    return system;
}
}  // namespace detail

Clock& clock() {
    detail::BackendImpl* b = detail::current();
    return b ? b->clock() : detail::systemClock();
}

ScreenInfo mainScreen() { return detail::backend().mainScreen(); }

void log(const Utf8& message) {
    std::fprintf(stderr, "%s\n", message.c_str());
}

App& App::shared() {
    static App app;
    return app;
}

void App::setDelegate(AppDelegate* d) { detail::appState().delegate = d; }
AppDelegate* App::delegate() const { return detail::appState().delegate; }

int App::run(int argc, char** argv) {
    if (argc > 0 && argv) detail::keepArguments(argc, argv);
    return detail::backend().run();
}

std::vector<Utf8> App::arguments() const { return detail::appState().arguments; }

void App::terminate() {
    AppDelegate* d = detail::appState().delegate;
    if (d && !d->shouldTerminate()) return;
    if (d) d->willTerminate();
    detail::backend().terminate();
}

void App::postWake() { detail::backend().postWake(); }

TimerId App::addRepeatingTimer(double seconds, std::function<void()> fire) {
    if (!fire || !(seconds > 0)) return 0;
    return detail::backend().addTimer(seconds, std::move(fire));
}

void App::removeTimer(TimerId id) {
    if (id) detail::backend().removeTimer(id);
}

void App::runUntil(double seconds) {
    if (seconds > 0) detail::backend().runUntil(seconds);
}

// ---- modal loops and alerts ----

int App::runModal(Window& w, bool exclusive) { return detail::backend().runModal(w, exclusive); }
void App::stopModal(int code) { detail::backend().stopModal(code); }
int App::modalDepth() const {
    detail::BackendImpl* b = detail::current();
    return b ? b->modalDepth() : 0;
}

bool running() { return detail::current() != nullptr; }

AlertAnswer runAlert(const Alert& a) {
    AlertAnswer r = detail::backend().runAlert(a);
    if (r.button < 0 || r.button >= int(a.buttons.size())) r.button = a.cancelButton;
    return r;
}

}  // namespace pf
