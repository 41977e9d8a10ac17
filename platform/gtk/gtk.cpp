// The GTK 3 backend on X11. A GtkWindow per top-level window, a GtkLayout per view (children put
// into their parent's layout at device positions); each layout's draw handler lets the core paint the
// view's dirty region into its backing surface and then copies the surface out.
#include "platform/gtk/gtk.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <map>

#include "platform/backend.h"
#include "platform/gtk/clip.h"
#include "platform/gtk/cursor.h"
#include "platform/gtk/drop.h"
#include "platform/gtk/keys.h"
#include "platform/gtk/mouse.h"
#include "platform/gtk/panels.h"

namespace pf {
namespace detail {
namespace {

GdkMonitor* mainMonitor() {
    GdkDisplay* d = gdk_display_get_default();
    if (!d) return nullptr;
    GdkMonitor* m = gdk_display_get_primary_monitor(d);
    return m ? m : gdk_display_get_monitor(d, 0);
}

// The main monitor in X11 root coordinates.
Rect mainTopDown() {
    GdkMonitor* m = mainMonitor();
    if (!m) return {};
    GdkRectangle g;
    gdk_monitor_get_geometry(m, &g);
    return {double(g.x), double(g.y), double(g.width), double(g.height)};
}

int px(double v) { return int(std::lround(v)); }

struct GtkTimer {
    guint source = 0;
    std::function<void()> fire;
};

class GtkBackend;
GtkBackend* theBackend = nullptr;

// ---------------- views ----------------

class GtkViewPeer final : public ViewPeer {
public:
    explicit GtkViewPeer(View& v) : view_(v) {
        widget_ = gtk_layout_new(nullptr, nullptr);
        g_object_ref_sink(widget_);
        gtk_widget_set_app_paintable(widget_, TRUE);
        g_signal_connect(widget_, "draw", G_CALLBACK(onDraw), this);
        gtkcursor::attach(v, widget_);  // cursor rectangles
        gtkmouse::attach(v, widget_);   // buttons, drags and the wheel
        gtk_widget_show(widget_);
    }

    ~GtkViewPeer() override {
        if (GtkWidget* p = gtk_widget_get_parent(widget_)) gtk_container_remove(GTK_CONTAINER(p), widget_);
        gtk_widget_destroy(widget_);
        g_object_unref(widget_);
    }

    GtkWidget* widget() const { return widget_; }

    void setParent(ViewPeer* parent, IRect f) override {
        if (GtkWidget* p = gtk_widget_get_parent(widget_)) gtk_container_remove(GTK_CONTAINER(p), widget_);
        if (!parent) return;
        gtk_layout_put(GTK_LAYOUT(static_cast<GtkViewPeer*>(parent)->widget_), widget_, f.x, f.y);
        setSize(f);
    }

    void setFrame(IRect f) override {
        GtkWidget* p = gtk_widget_get_parent(widget_);
        if (p && GTK_IS_LAYOUT(p)) {
            gtk_layout_move(GTK_LAYOUT(p), widget_, f.x, f.y);
            setSize(f);
        } else {
            gtk_layout_set_size(GTK_LAYOUT(widget_), guint(f.w), guint(f.h));
        }
    }

    void setHidden(bool h) override { gtk_widget_set_visible(widget_, !h); }
    void invalidate(IRect r) override { gtk_widget_queue_draw_area(widget_, r.x, r.y, r.w, r.h); }
    void registerDrops() override { gtkdrop::attach(view_, widget_); }

private:
    void setSize(IRect f) {
        gtk_widget_set_size_request(widget_, f.w, f.h);
        gtk_layout_set_size(GTK_LAYOUT(widget_), guint(f.w), guint(f.h));
    }

    static gboolean onDraw(GtkWidget* w, cairo_t* cr, gpointer data) {
        auto* self = static_cast<GtkViewPeer*>(data);
        if (!gtk_cairo_should_draw_window(cr, gtk_layout_get_bin_window(GTK_LAYOUT(w)))) return FALSE;
        displayView(self->view_);
        cairo_save(cr);
        cairo_set_source_surface(cr, backingSurface(self->view_), 0, 0);
        cairo_paint(cr);
        cairo_restore(cr);
        return FALSE;  // GtkLayout then draws the children over it
    }

    View& view_;
    GtkWidget* widget_ = nullptr;
};

// ---------------- windows ----------------

class GtkWindowPeer final : public WindowPeer {
public:
    GtkWindowPeer(Window& w, GtkViewPeer& content) : window_(w), content_(content) {
        std::uint32_t mask = w.impl->options.styleMask;
        // A borderless window (a menu, a list, a tip) is the window manager's business no more than
        // on the original platform: managed, it would get a title bar over the menu bar and take the
        // focus from the frame when the pointer crosses it, which closes the menu it shows.
        widget_ = gtk_window_new(mask == kBorderless ? GTK_WINDOW_POPUP : GTK_WINDOW_TOPLEVEL);
        gtk_widget_set_app_paintable(widget_, TRUE);  // the background is ours: white, as headless
        gtk_window_set_decorated(GTK_WINDOW(widget_), mask != kBorderless);
        // A borderless window is a popup, a list or a tip, often opened by a modal dialog: in a
        // group of its own the dialog's grab does not take its mouse presses.
        if (mask == kBorderless) {
            GtkWindowGroup* group = gtk_window_group_new();
            gtk_window_group_add_window(group, GTK_WINDOW(widget_));
            g_object_unref(group);
        }
        // The frame the core places is the window's content: a window manager's title bar and
        // borders go around it, so that views, the pointer and popups share one origin.
        gtk_window_set_gravity(GTK_WINDOW(widget_), GDK_GRAVITY_STATIC);
        resizable_ = (mask & kResizable) != 0;
        gtk_window_set_resizable(GTK_WINDOW(widget_), resizable_);
        gtk_container_add(GTK_CONTAINER(widget_), content.widget());
        g_signal_connect(widget_, "draw", G_CALLBACK(onDraw), nullptr);
        g_signal_connect(widget_, "delete-event", G_CALLBACK(onDelete), this);
        g_signal_connect(widget_, "configure-event", G_CALLBACK(onConfigure), this);
        g_signal_connect(widget_, "notify::is-active", G_CALLBACK(onActive), this);
        gtkkeys::attach(w, widget_);  // keys and the input method
        Rect f = w.frame();
        gtk_window_set_default_size(GTK_WINDOW(widget_), std::max(1, px(f.w)), std::max(1, px(f.h)));
        setFrame(f);
    }

    ~GtkWindowPeer() override {
        if (settle_) g_source_remove(settle_);
        gtkkeys::detach(widget_);
        gtk_widget_destroy(widget_);
    }

    GtkWidget* widget() const { return widget_; }

    void setTitle(const Utf8& t) override { gtk_window_set_title(GTK_WINDOW(widget_), t.c_str()); }

    void setFrame(Rect f) override {
        Rect td = screenToTopDown(f, mainTopDown());
        int w = std::max(1, px(td.w)), h = std::max(1, px(td.h));
        // A window the user cannot resize never gets smaller than its default size: a tip made
        // on a wide starting rectangle and fitted to its text would keep the starting width.
        if (!resizable_) {
            gtk_widget_set_size_request(content_.widget(), w, h);
            gtk_window_set_default_size(GTK_WINDOW(widget_), w, h);
        }
        gtk_window_move(GTK_WINDOW(widget_), px(td.x), px(td.y));
        gtk_window_resize(GTK_WINDOW(widget_), w, h);
        // Configure events generated before the X server saw this request may still be queued: until
        // one confirms it, the frame the core recorded stands. A window manager may change the request,
        // so after a while the actual geometry wins.
        requested_ = {px(td.x), px(td.y), w, h};
        pending_ = true;
        if (settle_) g_source_remove(settle_);
        settle_ = g_timeout_add(300, onSettle, this);
    }

    void orderFront(bool makeKey) override {
        gtk_widget_show(widget_);
        if (makeKey) gtk_window_present(GTK_WINDOW(widget_));
    }

    void orderOut() override { gtk_widget_hide(widget_); }
    // X11 has no numbered layers: every raised level is "above".
    void setLevel(int level) override { gtk_window_set_keep_above(GTK_WINDOW(widget_), level > 0); }

private:
    static gboolean onDraw(GtkWidget*, cairo_t* cr, gpointer) {
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        return FALSE;
    }

    static gboolean onDelete(GtkWidget*, GdkEvent*, gpointer data) {
        // The delegate decides; the window system never closes a window by itself.
        static_cast<GtkWindowPeer*>(data)->window_.impl->closeButton();
        return TRUE;
    }

    static gboolean onConfigure(GtkWidget* w, GdkEventConfigure* e, gpointer data) {
        auto* self = static_cast<GtkWindowPeer*>(data);
        int x = 0, y = 0;
        gtk_window_get_position(GTK_WINDOW(w), &x, &y);
        IRect actual{x, y, e->width, e->height};
        if (self->pending_) {
            if (!(actual == self->requested_)) return FALSE;  // older than our request
            self->pending_ = false;
            g_source_remove(self->settle_);
            self->settle_ = 0;
            return FALSE;  // what the core recorded, before rounding
        }
        self->applyActual(actual);
        return FALSE;
    }

    static gboolean onSettle(gpointer data) {
        auto* self = static_cast<GtkWindowPeer*>(data);
        self->settle_ = 0;
        if (!self->pending_) return G_SOURCE_REMOVE;
        self->pending_ = false;
        IRect actual;
        gtk_window_get_position(GTK_WINDOW(self->widget_), &actual.x, &actual.y);
        gtk_window_get_size(GTK_WINDOW(self->widget_), &actual.w, &actual.h);
        if (!(actual == self->requested_)) self->applyActual(actual);
        return G_SOURCE_REMOVE;
    }

    void applyActual(IRect a) {
        window_.impl->systemFrame(
            screenFromTopDown({double(a.x), double(a.y), double(a.w), double(a.h)}, mainTopDown()));
    }

    static void onActive(GObject* w, GParamSpec*, gpointer data) {
        static_cast<GtkWindowPeer*>(data)->window_.impl->setMain(gtk_window_is_active(GTK_WINDOW(w)));
    }

    Window& window_;
    GtkViewPeer& content_;
    GtkWidget* widget_ = nullptr;
    bool resizable_ = true;
    IRect requested_;  // X11 root coordinates
    bool pending_ = false;
    guint settle_ = 0;
};

// ---------------- the backend ----------------

// A session bus is named by its address or stands at the user's runtime folder's "bus".
bool sessionBus() {
    const char* address = g_getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address && *address) return true;
    const char* run = g_getenv("XDG_RUNTIME_DIR");
    if (!run || *run != '/') return false;
    gchar* bus = g_build_filename(run, "bus", nullptr);
    bool there = g_file_test(bus, G_FILE_TEST_EXISTS);
    g_free(bus);
    return there;
}

class GtkBackend final : public BackendImpl {
public:
    Backend kind() const override { return Backend::Gtk; }

    // The user's icon theme; a symbolic icon is drawn in the theme's text colour.
    std::optional<Image> themeIcon(const Utf8& name, int size, bool dark) override {
        if (name.empty() || size <= 0) return std::nullopt;
        GtkIconTheme* theme = gtk_icon_theme_get_default();
        if (!theme) return BackendImpl::themeIcon(name, size, dark);
        for (const Utf8& n : {name, name + "-symbolic"}) {
            // At the theme file's own size: the scaling below is the one the headless backend
            // uses, so both draw the same pixels.
            GtkIconInfo* info = gtk_icon_theme_lookup_icon(theme, n.c_str(), size, GtkIconLookupFlags(0));
            if (!info) continue;
            GError* err = nullptr;
            GdkPixbuf* pb = nullptr;
            if (gtk_icon_info_is_symbolic(info)) {
                const GdkRGBA fg = dark ? GdkRGBA{0.933, 0.933, 0.925, 1} : GdkRGBA{0.180, 0.204, 0.212, 1};
                pb = gtk_icon_info_load_symbolic(info, &fg, nullptr, nullptr, nullptr, nullptr, &err);
            } else {
                pb = gtk_icon_info_load_icon(info, &err);
            }
            if (err) g_error_free(err);
            g_object_unref(info);
            if (!pb) continue;
            std::optional<Image> im = detail::imageOfPixbuf(pb);
            g_object_unref(pb);
            if (im && (int(im->size().w) != size || int(im->size().h) != size)) im = im->scaled({double(size), double(size)});
            if (im) return im;
        }
        return std::nullopt;
    }
    bool darkTheme() override {
        GtkSettings* s = gtk_settings_get_default();
        if (!s) return false;
        gboolean prefer = FALSE;
        gchar* theme = nullptr;
        g_object_get(s, "gtk-application-prefer-dark-theme", &prefer, "gtk-theme-name", &theme, nullptr);
        Utf8 t = theme ? theme : "";
        g_free(theme);
        std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        return prefer || t.find("dark") != Utf8::npos;
    }

    bool start(int& argc, char**& argv) override {
        gdk_set_allowed_backends("x11");
        // Without a session bus GSettings' dconf backend tries to start one on every dialog and
        // prints its failure; the in-memory backend keeps such a session quiet. An explicit
        // choice of backend stays.
        if (!g_getenv("GSETTINGS_BACKEND") && !sessionBus()) g_setenv("GSETTINGS_BACKEND", "memory", TRUE);
        // An X server that is resetting after its last client left refuses connections for a
        // moment; a few tries ride that out.
        bool open = gtk_init_check(&argc, &argv);
        for (int i = 0; !open && i < 10 && g_getenv("DISPLAY"); ++i) {
            g_usleep(200 * 1000);
            open = gtk_init_check(&argc, &argv);
        }
        if (!open) {
            pf::log("vorevovo: cannot open the X display");
            return false;
        }
        theBackend = this;
        return true;
    }

    int run() override {
        g_idle_add(
            [](gpointer) -> gboolean {
                finishLaunching();
                return G_SOURCE_REMOVE;
            },
            nullptr);
        running_ = true;
        gtk_main();
        std::exit(0);  // only terminate ends the loop
    }

    void terminate() override {
        gtkclip::store();  // the selection would die with the process
        // Unwind the main loop first when it is the only one; inside a nested loop, leave at once.
        if (running_ && gtk_main_level() == 1) {
            gtk_main_quit();
            return;
        }
        std::exit(0);
    }

    void postWake() override {
        // Queued even on the UI thread, so the wake-up comes after what is already pending.
        g_idle_add_full(
            G_PRIORITY_DEFAULT,
            [](gpointer) -> gboolean {
                deliverWake();
                return G_SOURCE_REMOVE;
            },
            nullptr, nullptr);
    }

    TimerId addTimer(double seconds, std::function<void()> fire) override {
        TimerId id = ++nextTimer_;
        auto t = std::make_shared<GtkTimer>();
        t->fire = std::move(fire);
        guint ms = guint(std::max(1L, std::lround(seconds * 1000)));
        t->source = g_timeout_add(ms, onTimer, reinterpret_cast<gpointer>(std::uintptr_t(id)));
        timers_[id] = std::move(t);
        return id;
    }

    void removeTimer(TimerId id) override {
        auto it = timers_.find(id);
        if (it == timers_.end()) return;
        g_source_remove(it->second->source);
        timers_.erase(it);
    }

    void runUntil(double seconds) override {
        bool done = false;
        guint ms = guint(std::max(1L, std::lround(seconds * 1000)));
        g_timeout_add(
            ms,
            [](gpointer d) -> gboolean {
                *static_cast<bool*>(d) = true;
                return G_SOURCE_REMOVE;
            },
            &done);
        while (!done) g_main_context_iteration(nullptr, TRUE);
    }

    Clock& clock() override { return systemClock(); }

    ScreenInfo mainScreen() override {
        GdkMonitor* m = mainMonitor();
        if (!m) return {};
        GdkRectangle g, wa;
        gdk_monitor_get_geometry(m, &g);
        gdk_monitor_get_workarea(m, &wa);
        Rect main{double(g.x), double(g.y), double(g.width), double(g.height)};
        ScreenInfo s;
        s.frame = {0, 0, main.w, main.h};
        s.visibleFrame = screenFromTopDown({double(wa.x), double(wa.y), double(wa.width), double(wa.height)}, main);
        s.scale = gdk_monitor_get_scale_factor(m);
        return s;
    }

    std::unique_ptr<WindowPeer> createWindow(Window& w, ViewPeer& content) override {
        return std::make_unique<GtkWindowPeer>(w, static_cast<GtkViewPeer&>(content));
    }

    std::unique_ptr<ViewPeer> createView(View& v) override { return std::make_unique<GtkViewPeer>(v); }

    // ---- keys and the input method ----
    bool imeFilter(View& v, const KeyEvent& k) override { return gtkkeys::filter(v, k); }
    void imeDiscard(View& v) override { gtkkeys::discard(v); }
    View* keyView() override { return gtkkeys::keyView(); }

    // ---- modal loops and alerts ----
    static GtkWidget* focusedToplevel() {
        GList* all = gtk_window_list_toplevels();
        GtkWidget* found = nullptr;
        for (GList* l = all; l && !found; l = l->next)
            if (gtk_window_has_toplevel_focus(GTK_WINDOW(l->data))) found = GTK_WIDGET(l->data);
        g_list_free(all);
        return found;
    }

    // One nested GMainLoop per session on the default context, so timers and wake-ups keep running.
    int runModal(Window& w, bool exclusive) override {
        auto* peer = dynamic_cast<GtkWindowPeer*>(w.impl->peer.get());
        GtkWindow* gw = peer && exclusive ? GTK_WINDOW(peer->widget()) : nullptr;
        if (gw) {
            g_object_ref(gw);  // the window may be torn down inside its own loop
            gtk_window_set_modal(gw, TRUE);
        }
        // The window that had the keys gets them back when the loop ends: without a window
        // manager nobody else would, and the keys would go to the root window.
        GtkWidget* before = focusedToplevel();
        if (before) g_object_add_weak_pointer(G_OBJECT(before), reinterpret_cast<gpointer*>(&before));
        modalFront(w, exclusive);
        Session s;
        s.loop = g_main_loop_new(nullptr, FALSE);
        sessions_.push_back(&s);
        g_main_loop_run(s.loop);
        sessions_.pop_back();
        g_main_loop_unref(s.loop);
        if (gw) {
            gtk_window_set_modal(gw, FALSE);
            g_object_unref(gw);
        }
        if (before) {
            g_object_remove_weak_pointer(G_OBJECT(before), reinterpret_cast<gpointer*>(&before));
            GtkWidget* now = focusedToplevel();
            if (before != now && gtk_widget_get_visible(before) &&
                (!now || (peer && now == peer->widget())))
                gtk_window_present(GTK_WINDOW(before));
        }
        return s.code;
    }

    // The innermost session is the one not yet returned; a second stop before it returns changes nothing.
    void stopModal(int code) override {
        if (sessions_.empty() || sessions_.back()->stopped) return;
        Session* s = sessions_.back();
        s->stopped = true;
        s->code = code;
        g_main_loop_quit(s->loop);
    }

    int modalDepth() const override { return int(sessions_.size()); }

    AlertAnswer runAlert(const Alert& a) override {
        // A message cut at a byte limit may end inside a character; GTK wants whole UTF-8.
        gchar* message = g_utf8_make_valid(a.message.c_str(), -1);
        gchar* title = g_utf8_make_valid(a.title.c_str(), -1);
        GtkWidget* d =
            gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_OTHER, GTK_BUTTONS_NONE, "%s", message);
        gtk_window_set_title(GTK_WINDOW(d), title);
        g_free(message);
        g_free(title);
        gtk_window_set_keep_above(GTK_WINDOW(d), TRUE);
        // The system marks mnemonics with "&", GTK with "_".
        auto mnemonic = [](const Utf8& s) {
            Utf8 out;
            for (char c : s) out += c == '&' ? Utf8("_") : c == '_' ? Utf8("__") : Utf8(1, c);
            return out;
        };
        for (std::size_t i = 0; i < a.buttons.size(); i++)
            gtk_dialog_add_button(GTK_DIALOG(d), mnemonic(a.buttons[i]).c_str(), int(i));
        if (a.defaultButton >= 0) gtk_dialog_set_default_response(GTK_DIALOG(d), a.defaultButton);
        GtkWidget* check = nullptr;
        if (!a.checkBox.empty()) {
            check = gtk_check_button_new_with_mnemonic(mnemonic(a.checkBox).c_str());
            gtk_box_pack_end(GTK_BOX(gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(d))), check, FALSE, FALSE, 0);
            gtk_widget_show(check);
        }
        int r = gtk_dialog_run(GTK_DIALOG(d));
        AlertAnswer ans;
        ans.button = r >= 0 ? r : a.cancelButton;  // Escape or the close button
        ans.checked = check && gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(check));
        gtk_widget_destroy(d);
        return ans;
    }

    // ---- pasteboard and workspace ----
    void pasteboardDeclare(const std::vector<Utf8>& types) override { gtkclip::declare(types); }
    bool pasteboardSet(const Utf8& type, const Utf8& value) override { return gtkclip::set(type, value); }
    std::optional<Utf8> pasteboardGet(const Utf8& type) override { return gtkclip::get(type); }
    bool pasteboardHas(const Utf8& type) override { return gtkclip::has(type); }
    void pasteboardStore() override { gtkclip::store(); }
    bool openURI(const Utf8& uri) override { return gtkclip::openURI(uri); }

    // ---- panels and sound ----
    std::optional<Utf8> openPanel(const Utf8* folder, const Utf8* title) override {
        return gtkpanels::open(folder, title);
    }
    std::optional<Utf8> savePanel(const Utf8* folder, const Utf8* name, const Utf8* title) override {
        return gtkpanels::save(folder, name, title);
    }
    void colorPanelChanged(ColorPanelState& s) override { gtkpanels::colorChanged(s); }
    void colorPanelRead(ColorPanelState& s) override { gtkpanels::colorRead(s); }
    void fontPanelChanged(FontPanelState& s) override { gtkpanels::fontChanged(s); }
    void fontPanelRead(FontPanelState& s) override { gtkpanels::fontRead(s); }

    void invokeOnUiThread(std::function<void()> f) override {
        auto* call = new std::function<void()>(std::move(f));
        g_idle_add_full(
            G_PRIORITY_DEFAULT,
            [](gpointer d) -> gboolean {
                (*static_cast<std::function<void()>*>(d))();
                return G_SOURCE_REMOVE;
            },
            call, [](gpointer d) { delete static_cast<std::function<void()>*>(d); });
    }

private:
    struct Session {
        GMainLoop* loop = nullptr;
        bool stopped = false;
        int code = 0;
    };
    std::vector<Session*> sessions_;

    static gboolean onTimer(gpointer data) {
        TimerId id = TimerId(reinterpret_cast<std::uintptr_t>(data));
        auto& timers = theBackend->timers_;
        auto it = timers.find(id);
        if (it == timers.end()) return G_SOURCE_REMOVE;
        std::shared_ptr<GtkTimer> t = it->second;  // the callback may remove its own timer
        t->fire();
        return timers.count(id) ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
    }

    std::map<TimerId, std::shared_ptr<GtkTimer>> timers_;
    TimerId nextTimer_ = 0;
    bool running_ = false;
};

const bool registered = registerBackend(Backend::Gtk, []() -> BackendImpl* { return new GtkBackend; });

}  // namespace
}  // namespace detail

namespace gtk {

unsigned long xWindowId(Window& w) {
    auto* peer = dynamic_cast<detail::GtkWindowPeer*>(w.impl->peer.get());
    if (!peer) return 0;
    GdkWindow* g = gtk_widget_get_window(peer->widget());
    return g ? gdk_x11_window_get_xid(g) : 0;
}

unsigned long xWindowId(View& v) {
    auto* peer = dynamic_cast<detail::GtkViewPeer*>(v.impl->peer.get());
    if (!peer) return 0;
    GdkWindow* g = gtk_widget_get_window(peer->widget());
    if (!g || !gdk_window_ensure_native(g)) return 0;
    return gdk_x11_window_get_xid(g);
}

bool dropUriList(View& v, const Utf8& uriList) { return detail::gtkdrop::deliver(v, uriList); }

}  // namespace gtk
}  // namespace pf
