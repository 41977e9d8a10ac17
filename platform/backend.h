// Inside the platform layer: what pf_core shares with the two backends. A backend implements
// BackendImpl and registers it from a static initialiser (its library is linked whole), and pf::init
// starts the registered one. The core owns the state of windows and views (geometry, tree, backing
// surfaces, dirty regions); a backend's peers only mirror it on the screen.
#pragma once
#include <cairo.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <pango/pangocairo.h>

#include <map>
#include <mutex>

#include "platform/platform.h"
#include "platform/record.h"

namespace pf::detail {

struct IRect {  // device pixels, y downward
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const IRect&) const = default;
};

enum class ViewMode { Unflipped, Flipped, Vertical };

// Main screen conversions. `main` is the main monitor in X11 root coordinates (y downward).
Rect screenToTopDown(Rect bottomUp, Rect main);
Rect screenFromTopDown(Rect topDown, Rect main);

class ViewPeer {  // a view on the screen of a backend
public:
    virtual ~ViewPeer() = default;
    virtual void setParent(ViewPeer* parent, IRect frame) {}  // null parent: taken out of its parent
    virtual void setFrame(IRect frame) {}                     // in the parent's device pixels
    virtual void setHidden(bool) {}
    virtual void invalidate(IRect) {}  // the backing surface changed there
    virtual void registerDrops() {}    // the view takes file drops from now on
};

class WindowPeer {
public:
    virtual ~WindowPeer() = default;
    virtual void setTitle(const Utf8&) {}
    virtual void setFrame(Rect screen) {}  // the core has recorded it already
    virtual void orderFront(bool makeKey) {}
    virtual void orderOut() {}
    virtual void setLevel(int) {}
};

// The shared colour and font panels as their callers see them; a backend shows them on the screen.
struct ColorPanelState {
    bool exists = false, visible = false, showsAlpha = false, continuous = true;
    Color color{1, 1, 1, 1};
    int level = 0;
};
struct FontPanelState {
    bool exists = false, visible = false;
    int level = 0;
    std::optional<Font> font;  // what the panel shows as chosen; none until set or picked
};
ColorPanelState& colorPanelState();
FontPanelState& fontPanelState();

// The real-time clock, which the GTK backend uses as its own.
Clock& systemClock();

class BackendImpl {
public:
    virtual ~BackendImpl() = default;
    virtual Backend kind() const = 0;
    virtual bool start(int& argc, char**& argv) = 0;
    virtual int run() = 0;  // calls finishLaunching
    virtual void terminate() = 0;
    virtual void postWake() = 0;  // any thread
    virtual TimerId addTimer(double seconds, std::function<void()> fire) = 0;
    virtual void removeTimer(TimerId) = 0;
    virtual void runUntil(double seconds) = 0;
    virtual Clock& clock() = 0;
    virtual ScreenInfo mainScreen() = 0;
    virtual std::unique_ptr<WindowPeer> createWindow(Window&, ViewPeer& content) = 0;
    virtual std::unique_ptr<ViewPeer> createView(View&) = 0;
    virtual Headless* headless() { return nullptr; }

    // Keys and the system input method. imeFilter offers a key to the view's input method (true: taken);
    // imeDiscard makes it forget its composition; keyView is the first responder of the key window.
    virtual bool imeFilter(View&, const KeyEvent&) { return false; }
    virtual void imeDiscard(View&) {}
    virtual View* keyView() { return nullptr; }

    // Modal loops and alerts.
    virtual int runModal(Window&, bool) { return App::kModalScriptEnded; }
    virtual void stopModal(int) {}
    virtual int modalDepth() const { return 0; }
    virtual AlertAnswer runAlert(const Alert& a) { return {a.cancelButton, false}; }

    // Recording, for tests. note() sees the platform calls, draw() every Graphics call, measured()
    // every text measure (called under pangoLock()).
    virtual void note(CallRecord&&) {}
    virtual bool recordsDrawing() const { return false; }
    virtual void draw(DrawRecord&&) {}
    virtual void measured(const Utf16&) {}

    // Folders; the defaults ask the system.
    virtual Utf8 home();
    virtual Utf8 userSupport();
    virtual Utf8 documents();
    virtual Utf8 desktop();
    virtual Utf8 resourceFolder();
    // Resources made by the build (the system dictionaries), searched after resourceFolder();
    // empty when there are none.
    virtual Utf8 generatedResourceFolder();
    // Icons of the desktop's theme (Image::themeIcon); the default reads the icon folders under the
    // system's data folders, as a theme without a running desktop.
    virtual std::optional<Image> themeIcon(const Utf8& name, int size, bool dark);
    virtual bool darkTheme() { return false; }

    // Pasteboard, workspace and identifiers (clipboard and shell services). The defaults keep the
    // pasteboard as a map of type to string in this process, open nothing and make random UUIDs.
    virtual void pasteboardDeclare(const std::vector<Utf8>& types);
    virtual bool pasteboardSet(const Utf8& type, const Utf8& value);
    virtual std::optional<Utf8> pasteboardGet(const Utf8& type);
    virtual bool pasteboardHas(const Utf8& type);
    virtual void pasteboardStore() {}
    virtual bool openURI(const Utf8& uri) { return false; }  // the URI is valid
    virtual Utf8 uuid();
    // Panels (drag and drop, menu actions and panels). The file panels answer a local path or
    // nullopt; the defaults answer cancel. The floating panels: *Changed after the caller changed
    // the state (make, show, hide or update the panel as it says), *Read before the caller reads
    // it (take in what the user did meanwhile).
    virtual std::optional<Utf8> openPanel(const Utf8* folder, const Utf8* title) { return std::nullopt; }
    virtual std::optional<Utf8> savePanel(const Utf8* folder, const Utf8* name, const Utf8* title) { return std::nullopt; }
    virtual void colorPanelChanged(ColorPanelState&) {}
    virtual void colorPanelRead(ColorPanelState&) {}
    virtual void fontPanelChanged(FontPanelState&) {}
    virtual void fontPanelRead(FontPanelState&) {}

    // Sound (sound, HTTP GET and TLS sockets): the sink element the player plays into, and a
    // function to run on the UI thread soon (from any thread).
    virtual Utf8 audioSink() { return "autoaudiosink"; }
    virtual void invokeOnUiThread(std::function<void()>) {}  // without a run loop nothing runs

    struct PasteboardMap {
        std::vector<Utf8> declared;
        std::map<Utf8, Utf8> values;
    };
    PasteboardMap pasteboard_;
};

using Factory = BackendImpl* (*)();
bool registerBackend(Backend, Factory);
BackendImpl* current();
BackendImpl& backend();  // the running backend; aborts with a message when pf::init was not called

// Delivered by a backend on the UI thread.
void finishLaunching();
void deliverWake();
// Hands an event to the delegate's event hook (a pointer move over one of our windows); true
// when the hook consumed it.
bool deliverEvent(const AppEvent&);
// Brings a modal session's window up. A non-exclusive popup that is already showing and holds no
// focused view (a candidate list, which follows the keys of the text it belongs to) is raised
// without taking the keys.
void modalFront(Window&, bool exclusive);

// Paints the view's dirty region through drawRect, if it has one. True when it painted.
bool displayView(View&);
cairo_surface_t* backingSurface(const View&);
// The view's rectangle in its parent's device pixels (the content view: the window's).
IRect deviceFrame(const View&);
bool effectivelyHidden(const View&);  // hidden itself or under a hidden superview

// One Pango context for all measuring and drawing (72 dpi, absolute sizes, no hinting, no rounding of
// glyph positions). Use it only while holding pangoLock().
PangoContext* pangoContext();
std::recursive_mutex& pangoLock();
// A single-line layout of the text with its font, kern 0, no ligatures, colours and runs; vertical:
// base gravity east, hint natural. The caller holds pangoLock() and unrefs the layout.
PangoLayout* makeLayout(const TextLine&, bool vertical, double kern = 0);

Utf8 utf16ToUtf8(const Utf16&);
// Byte offset in `utf8` of UTF-16 index `unit` (clamped to the end).
std::size_t utf8OffsetOfUnit(const Utf8& utf8, std::size_t unit);

}  // namespace pf::detail

struct pf::Font::Impl {
    Utf8 face, family;
    PangoWeight weight = PANGO_WEIGHT_NORMAL;
    PangoStyle style = PANGO_STYLE_NORMAL;
    double size = 0;
    PangoFontDescription* desc = nullptr;
    ~Impl() {
        if (desc) pango_font_description_free(desc);
    }
};

struct pf::View::Impl {
    explicit Impl(View& v);
    ~Impl();
    View& self;
    View* superview = nullptr;
    Window* window = nullptr;
    std::vector<View*> subviews;
    Rect frame;
    bool hidden = false;
    bool vertical = false;
    mutable bool flippedAsked = false, flipped = false;
    detail::IRect device;  // in the parent's device pixels
    cairo_surface_t* surface = nullptr;
    cairo_region_t* dirty = nullptr;  // device pixels of the surface
    std::unique_ptr<detail::ViewPeer> peer;
    std::vector<View::CursorRect> cursorRects;  // cursor rectangles
    bool fileDrops = false;                      // registered for file drops

    detail::ViewMode mode() const;
    // The view's client coordinates to its surface's device pixels and back.
    Point toDevice(Point) const;
    Point fromDevice(Point) const;
    Rect toDevice(Rect) const;
    Rect fromDevice(Rect) const;
    cairo_matrix_t matrix() const;  // client to device
    void relayout();                // recomputes device frames and surfaces from here down
    void setWindow(Window*);
    void invalidate(detail::IRect);
    void note(const char* name, Rect rect = {}, Size delta = {});
};

struct pf::Window::Impl {
    explicit Impl(Window& w) : self(w) {}
    Window& self;
    Options options;
    Rect frame;
    Utf8 title;
    bool visible = false, closed = false, main = false;
    int level = 0;
    View* firstResponder = nullptr;
    WindowDelegate* delegate = nullptr;
    std::unique_ptr<View> content;
    std::unique_ptr<detail::WindowPeer> peer;

    void note(const char* name, Rect rect = {});
    void resizeContent();
    // From the backend: the window system moved or resized the window, the close button was pressed,
    // the window became or stopped being the main one.
    void systemFrame(Rect);
    void closeButton();
    void setMain(bool);
};

struct pf::Graphics::Impl {
    cairo_t* cr = nullptr;
    View* view = nullptr;
    detail::BackendImpl* recorder = nullptr;  // null when the backend records nothing
};

// ---- images and the current Graphics (device contexts and drawing) ----
struct pf::Image::Impl {
    cairo_surface_t* surface = nullptr;  // ARGB32, premultiplied
    ~Impl() {
        if (surface) cairo_surface_destroy(surface);
    }
};
namespace pf::detail {
// displayView brackets drawRect with these; answers the previous one.
Graphics* setCurrentGraphics(Graphics*);
// An image of a pixbuf (any channel layout), nullopt for a null one.
std::optional<Image> imageOfPixbuf(GdkPixbuf* pb);
}  // namespace pf::detail

// ---- fonts of the font panel (drag and drop, menu actions and panels) ----
namespace pf::detail {
// A font of an installed family, named after it, as a panel's choice gives it.
Font fontOfFamily(const Utf8& family, PangoWeight weight, PangoStyle style, double size);
}  // namespace pf::detail

// ---- keys (keyboard input) ----
namespace pf::detail {
// The platform key event of a key press: keyval is the X keysym with Shift applied, unicode its
// character (0 for none), hardware the X keycode (evdev + 8), mods the Modifier bits held.
KeyEvent keyEventFromKeysym(unsigned keyval, char32_t unicode, unsigned hardware, std::uint32_t mods);
// The Modifier bit a modifier key (Shift_L ...) stands for; 0 for other keys.
std::uint32_t modifierOfKeysym(unsigned keyval);
// What a key not taken by the input method does to the view: insertText of printable characters,
// else doCommand with its action name.
void keyFallback(View&, const KeyEvent&);
}  // namespace pf::detail
