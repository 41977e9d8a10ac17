// The platform layer the host sits on: application and run loop, timers, top-level windows, hosted
// views with retained backing surfaces, drawing and text measurement, fonts and the user's folders,
// file drops, panels, sound and HTTP.
// Two backends implement it: GTK 3 on X11 (pf_gtk) and a display-less one for tests (pf_headless).
//
// Coordinates keep the original platform's conventions, so the host's formulas can stand as written:
// - screen: origin at the bottom left of the main screen, y upward, one unit per device pixel;
// - an unflipped view: origin at the bottom left of its frame, y upward;
// - a flipped view: origin at the top left, y downward;
// - a vertical-writing view: client x runs down the column and client y runs leftwards from the right
//   edge, so lines stack right to left (device = (W - y, x) for a device width W).
// A view's frame is given in its superview's coordinates and converted through the superview's mode.
// Only the GTK backend converts to X11's y-downward screen.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace pf {

using Utf8 = std::string;      // UTF-8 bytes, as the host hands strings to the platform
using Utf16 = std::u16string;  // counted in UTF-16 units like the original platform

struct Point {
    double x = 0, y = 0;
    bool operator==(const Point&) const = default;
};
struct Size {
    double w = 0, h = 0;
    bool operator==(const Size&) const = default;
};
struct Rect {
    double x = 0, y = 0, w = 0, h = 0;
    bool operator==(const Rect&) const = default;
};
struct Color {  // device RGB, 0..1, not premultiplied
    double r = 0, g = 0, b = 0, a = 1;
    bool operator==(const Color&) const = default;
};

enum Modifier : std::uint32_t {  // the bit values the host tests
    kShift = 0x20000,
    kControl = 0x40000,
    kOption = 0x80000,
    kCommand = 0x100000,
    kNumericPad = 0x200000,
    kFunction = 0x800000
};

// ---------------- time ----------------
class Clock {  // behind GetTickCount; manual in the headless backend
public:
    virtual ~Clock() = default;
    virtual std::uint64_t realtimeMs() = 0;  // CLOCK_REALTIME in ms
    virtual double monotonicSeconds() = 0;   // event timestamps
};
Clock& clock();

// ---------------- events ----------------
// Both backends deliver keys (keyDown, flagsChanged and the input method's calls of View), mouse
// buttons with their click count, drags and the wheel. The click count comes from the platform's
// double-click time and distance; a press further away or later starts again at 1.
struct KeyEvent {
    Utf16 characters;                  // with modifiers applied
    Utf16 charactersIgnoringModifiers; // Shift applied, Control/Option/Command not; special keys 0xF700..
    std::uint16_t keyCode = 0xFFFF;    // the original platform's code where the host names one
    std::uint32_t modifierFlags = 0;   // Modifier bits
    bool isRepeat = false;
    bool isModifierChange = false;     // flagsChanged
    double timestamp = 0;
    const void* native = nullptr;      // the backend's own event, for the input method; not for the host
};

// Key codes given to the convert and katakana/hiragana keys of a Japanese keyboard, and to its
// no-convert and half/full-width keys (beyond the original platform's codes).
constexpr std::uint16_t kKeyCodeConvert = 104;
constexpr std::uint16_t kKeyCodeKanaMode = 102;
constexpr std::uint16_t kKeyCodeNoConvert = 0x200;
constexpr std::uint16_t kKeyCodeZenkaku = 0x201;

// A range of UTF-16 units, as the input method counts them.
struct TextRange {
    std::size_t location = 0, length = 0;
    static constexpr std::size_t NotFound = SIZE_MAX;
    bool operator==(const TextRange&) const = default;
};
struct MouseEvent {
    Point locationInWindow;  // window base coordinates, y upward
    int clickCount = 1;
    int button = 0;          // 0 left, 1 right, 2 other
    std::uint32_t modifierFlags = 0;
    double timestamp = 0;
    class Window* window = nullptr;
};
// Wheel and touchpad deltas: positive deltaY scrolls towards the start (wheel turned up),
// positive deltaX towards the left; a wheel's discrete step is 1.0.
struct ScrollEvent {
    double deltaX = 0, deltaY = 0;
    std::uint32_t modifierFlags = 0;
};

struct AppEvent {  // what the host's event hook looks at
    enum Kind { Wake, OutsideMouseButton, MouseMoved, Other } kind = Other;
    bool press = false;    // OutsideMouseButton
    Point screenLocation;  // screen, y upward
    double timestamp = 0;  // seconds, pf::clock().monotonicSeconds()
    class Window* window = nullptr;
};

// ---------------- application ----------------
class AppDelegate {
public:
    virtual ~AppDelegate() = default;
    virtual void didFinishLaunching() {}
    // Files handed over by the system (also while launching); reopen (hasVisibleWindows) and
    // resign-active. Neither backend has a source for these on X11 yet.
    virtual void openFiles(const std::vector<Utf8>& paths) {}
    virtual bool shouldHandleReopen(bool hasVisibleWindows) { return true; }
    virtual void willResignActive() {}
    virtual bool shouldTerminate() { return true; }  // false cancels the termination
    virtual void willTerminate() {}
    virtual bool filterEvent(const AppEvent&) { return false; }  // true: consumed
};

using TimerId = std::uint64_t;  // 0 is never a timer

class App {
public:
    static App& shared();
    void setDelegate(AppDelegate*);
    AppDelegate* delegate() const;
    // The run loop: calls didFinishLaunching once it runs. With GTK it never returns (terminate
    // ends the process); headless it returns 0 right after the launch callback.
    int run(int argc, char** argv);
    std::vector<Utf8> arguments() const;  // argv, first = executable
    // shouldTerminate, then willTerminate, then the process exits with 0 (headless: recorded).
    void terminate();

    // Any thread. One AppEvent::Wake per call reaches filterEvent on the UI thread, also inside
    // nested loops, after what is already queued.
    void postWake();
    // Fires on the UI thread every `seconds`, also inside nested loops. A late firing is not caught
    // up: the next one is due a full period after it.
    TimerId addRepeatingTimer(double seconds, std::function<void()> fire);
    void removeTimer(TimerId);  // also from inside the timer's own callback
    // Runs the loop (timers, wake-ups, drawing) for `seconds`, as runUntilDate: does.
    void runUntil(double seconds);

    // ---- modal loops ----
    // Shows the window as the key window and runs a nested loop for it (timers, wake-ups and drawing
    // go on) until stopModal; answers the stop code. Sessions nest; stopModal ends the innermost and
    // is ignored when none runs. Headless: the loop takes the test's scripted steps and ends with
    // kModalScriptEnded when they run out, instead of waiting for ever.
    static constexpr int kModalScriptEnded = -1;
    // exclusive: other windows take no input meanwhile (dialogs); a popup menu runs its loop
    // without it, so that a click elsewhere reaches the application and ends the menu.
    int runModal(Window&, bool exclusive = true);
    void stopModal(int code);
    int modalDepth() const;  // sessions running now
};

// ---- alerts ----
// A message box of the platform: buttons in order, answered by index. Escape and the close button
// answer cancelButton, or -1 when there is none.
struct Alert {
    Utf8 title, message;
    std::vector<Utf8> buttons;
    int defaultButton = 0;
    int cancelButton = -1;
    Utf8 checkBox;  // label of a check box under the message; empty: none
};
struct AlertAnswer {
    int button = -1;
    bool checked = false;
};
AlertAnswer runAlert(const Alert&);  // needs a running backend (see running())
bool running();                      // a backend has been started by init

struct ScreenInfo {
    Rect frame;         // the main screen: origin (0, 0)
    Rect visibleFrame;  // without panels and docks
    double scale = 1;
    bool operator==(const ScreenInfo&) const = default;
};
ScreenInfo mainScreen();

// ---------------- windows ----------------
enum StyleMask : std::uint32_t { kBorderless = 0, kTitled = 1, kClosable = 2, kMiniaturizable = 4, kResizable = 8 };

class Window;
class View;

class WindowDelegate {
public:
    virtual ~WindowDelegate() = default;
    virtual bool windowShouldClose(Window&) { return true; }
    virtual void windowWillClose(Window&) {}
    virtual void windowDidBecomeMain(Window&) {}
    virtual void windowDidResignMain(Window&) {}
    virtual void windowDidResize(Window&) {}
};

// The frame of a window is its content rectangle: title bars and borders are the window manager's
// and lie outside it.
class Window {
public:
    struct Options {
        std::uint32_t styleMask = kTitled | kClosable | kResizable;
    };
    // contentRect in screen coordinates; null when no backend is initialised. Starts hidden.
    static std::unique_ptr<Window> create(Rect contentRect, Options options);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    void setDelegate(WindowDelegate*);
    WindowDelegate* delegate() const;
    void setTitle(const Utf8&);
    Utf8 title() const;
    Rect frame() const;  // screen
    void setFrame(Rect, bool display);
    Size contentSize() const;
    View& contentView();
    void orderOut();
    void orderFront();
    void makeKeyAndOrderFront();
    bool isVisible() const;
    // 0 is the normal layer; a window of a higher level stays above every window of a lower one
    // (the host's two topmost levels are 1 and 2).
    void setLevel(int);
    int level() const;
    // The view that receives keys: the old one is asked to resign, then the new one to become it;
    // false when either refuses (a refusing new view leaves none). Null: none. A view taken out of
    // the window stops being it, without being asked.
    bool makeFirstResponder(View*);
    View* firstResponder() const;
    void close();         // windowWillClose, then hidden; the object stays with its owner
    void performClose();  // asks windowShouldClose, closes on true (the close button does the same)
    Rect convertRectToScreen(Rect) const;  // from window base coordinates (y upward)

    struct Impl;
    std::unique_ptr<Impl> impl;

private:
    Window();
};

// ---------------- drawing ----------------
class Font {
public:
    // A face named by the host, through our face table ("HiraKakuProN-W6", "YuGothic", "YuMincho",
    // "Andale Mono", "Times-Roman", "Helvetica-BoldOblique"), or an installed family's own name.
    // nullopt like a failed fontWithName:. Sizes are absolute pixels.
    static std::optional<Font> named(const Utf8& face, double size);
    static Font boldSystem(double size);
    static double systemFontSize();
    static std::vector<Utf8> families();  // installed families, sorted
    Utf8 displayName() const;             // family and style, e.g. "Noto Sans CJK JP Bold"
    Utf8 faceName() const;                // the name it was asked by
    Utf8 family() const;                  // the installed family it stands for
    double pointSize() const;
    // The same face made bold and/or italic; what it already has stays.
    Font withTraits(bool bold, bool italic) const;
    // Fractional width and ascent + descent; kern is extra space between characters.
    Size measure(const Utf16& text, double kern = 0) const;
    bool valid() const { return impl != nullptr; }  // a default Font draws and measures as boldSystem(13)

    struct Impl;
    std::shared_ptr<const Impl> impl;
};

struct TextLine {  // one line of text as the host builds it for drawing
    Utf16 text;
    Font font;
    Color foreground;  // over the whole line, then the runs
    struct Run {
        std::size_t start = 0, length = 0;  // UTF-16 units
        Color color;
    };
    std::vector<Run> foregroundRuns, backgroundRuns;
    Size measure() const;  // width, and ascent + descent
};

// Horizontal: glyphs upright in the view's client system, advancing along client x.
// VerticalUpright: advancing along client x with vertical glyph forms (base gravity east): in a
// vertical-writing view kana and kanji stand upright down the column while Latin lies sideways.
// RotatedRun: in a vertical-writing view, one run drawn with the view's rotation suspended: glyphs
// upright on the screen, advancing rightwards on the screen. The origin stays where the vertical
// system has it, at the view's top right corner: device = (device width + x, y), y downward.
// The line's origin (position) is the start of its baseline.
enum class TextMode { Horizontal, VerticalUpright, RotatedRun };

class Graphics {  // valid only inside View::drawRect
public:
    void fillRect(Rect, Color);  // replaces the pixels (copy), alpha included
    void fillRects(std::span<const Rect>, std::span<const Color>);  // one colour for all, or one each
    void blendRect(Rect, Color);  // source-over with the colour's alpha (caret)
    void drawTextLine(const TextLine&, Point position, TextMode);
    void* native();  // cairo_t*, for the backends only

    // ---- images and the current context (device contexts and drawing) ----
    // Draws the part `from` (image pixels, y upward from the image's bottom) of the image with its
    // bottom left corner at `at` (view coordinates), source-over, scaled by the opacity `fraction`.
    void drawImage(const class Image&, Point at, Rect from, double fraction);
    // The Graphics of the drawRect running now, null outside drawing.
    static Graphics* current();

    struct Impl;
    explicit Graphics(Impl& impl) : impl_(impl) {}

private:
    Impl& impl_;
};

// ---------------- images (device contexts and drawing) ----------------
class Image {
public:
    static std::optional<Image> fromFile(const Utf8& path);  // format by content; nullopt when unreadable
    Size size() const;                                       // pixels; 0 x 0 for a default Image
    std::optional<Image> scaled(Size) const;                 // nullopt for an empty image or size
    // Premultiplied 0xAARRGGBB pixels, rows from the top; empty for a default Image.
    std::vector<std::uint32_t> pixels() const;
    // An image of width x height premultiplied 0xAARRGGBB pixels, rows from the top; nullopt when
    // the count does not match.
    static std::optional<Image> fromPixels(int width, int height, const std::vector<std::uint32_t>& pixels);
    // The desktop icon theme's icon of a freedesktop name, size x size pixels; a symbolic icon takes
    // the theme's text colour, light for a dark theme. nullopt when the theme has none.
    static std::optional<Image> themeIcon(const Utf8& name, int size, bool dark);
    // Whether the desktop's theme is a dark one.
    static bool themeIsDark();
    bool valid() const { return impl != nullptr; }
    struct Impl;
    std::shared_ptr<const Impl> impl;
};

// ---------------- views ----------------
enum class CursorKind { Arrow, IBeam, IBeamVertical };  // cursor rectangles

// ---- file drops and standard menu actions (drag and drop, menu actions and panels) ----
struct DragInfo {
    std::vector<Utf8> paths;  // the dragged files, local paths in UTF-8
    Point locationInWindow;
};
enum class DragOp { None = 0, Generic = 4 };
enum class StandardAction {
    NewDocument, OpenDocument, Open, SaveDocument, SaveDocumentAs, Revert, PageLayout, Print,
    Undo, Redo, Cut, Copy, Paste, Delete, SelectAll, FindPanel, ReplacePanel, FindNext, FindPrevious,
    Help, CenterSelection, About, Preferences, Close
};

// Every view keeps its own backing surface of its device size: drawRect paints into it and the
// screen shows it. A dirty area keeps whatever it held until drawRect paints it.
class View {
public:
    View();
    virtual ~View();
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    void addSubview(View&);  // on top of the others; takes it from its old superview
    void removeFromSuperview();
    View* superview() const;
    const std::vector<View*>& subviews() const;
    Window* window() const;
    void setFrame(Rect);  // in the superview's coordinates
    Rect frame() const;
    Rect bounds() const;  // origin 0; a vertical-writing view's width runs down the column
    void setHidden(bool);
    bool isHidden() const;
    void setVerticalWriting(bool);
    bool isVerticalWriting() const;

    void setNeedsDisplay();
    void setNeedsDisplayInRect(Rect);
    // Moves the pixels inside the rect by delta (view coordinates): they land at the offset, also
    // outside the rect, clipped to the view; the strip left behind keeps its old pixels: the caller
    // marks it for display.
    void scrollRect(Rect, Size delta);

    Point convertToWindow(Point) const;  // window base coordinates, y upward
    Rect convertToWindow(Rect) const;
    Point convertFromWindow(Point) const;

    // ---- cursor rectangles ----
    // Rectangles in view coordinates with the cursor shown over them; a later one wins inside its
    // area. GTK shows them as the pointer moves; headless only keeps them.
    void discardCursorRects();
    void addCursorRect(Rect, CursorKind);
    struct CursorRect {
        Rect rect;
        CursorKind kind = CursorKind::Arrow;
        bool operator==(const CursorRect&) const = default;
    };
    const std::vector<CursorRect>& cursorRects() const;

    // ---- what the hosting view receives ----
    virtual void drawRect(Graphics&, Rect dirty) {}
    virtual bool isFlipped() const { return false; }  // asked once, when first needed
    virtual bool isOpaque() const { return true; }
    virtual bool acceptsFirstResponder() { return false; }
    virtual bool acceptsFirstMouse() { return false; }
    virtual bool becomeFirstResponder() { return true; }
    virtual bool resignFirstResponder() { return true; }
    virtual void keyDown(const KeyEvent&) {}
    virtual void flagsChanged(const KeyEvent&) {}
    virtual void mouseDown(const MouseEvent&) {}
    virtual void mouseUp(const MouseEvent&) {}
    virtual void rightMouseDown(const MouseEvent&) {}
    virtual void rightMouseUp(const MouseEvent&) {}
    virtual void mouseDragged(const MouseEvent&) {}
    virtual void scrollWheel(const ScrollEvent&) {}
    // A pinch step (magnification 0: none) and touches that began, in view coordinates. GTK 3
    // delivers pinches where the server has touchpad gestures (XInput 2.4, Wayland), no touches;
    // the headless backend injects both.
    virtual void magnify(double magnification) {}
    virtual void touchesBegan(const std::vector<Point>&) {}

    // ---- keys and the system input method ----
    // Hands a key to the system input method. What it composes and commits comes back through
    // setMarkedText, unmarkText and insertText; a key it does not take becomes insertText of its
    // characters when they are printable, else doCommand with an action name ("insertNewline:").
    // A key the input method hands back later reaches only that fallback, never keyDown again.
    void interpretKeyEvents(const KeyEvent&);
    virtual bool hasMarkedText() const { return false; }
    virtual void setMarkedText(const Utf16&, TextRange selected, TextRange replacement) {}
    virtual void unmarkText() {}
    virtual void insertText(const Utf16&, TextRange replacement) {}
    virtual void doCommand(const char* selector) {}
    // What the input method asks of the view: the composition and the selection (NotFound: none),
    // the text of a range for reconversion (nullopt: none), and the screen rectangle (y upward)
    // where its candidate window goes for a range of the composition.
    virtual TextRange queryMarkedRange() const { return {TextRange::NotFound, 0}; }
    virtual TextRange querySelectedRange() { return {0, 0}; }
    virtual std::optional<Utf16> substringForRange(TextRange) { return std::nullopt; }
    virtual Rect firstRectForCharacterRange(TextRange) { return {}; }
    virtual bool drawsVerticallyForCharacterAtIndex(std::size_t) const { return false; }


    // ---- file drops and standard menu actions (drag and drop, menu actions and panels) ----
    // Makes the view a target for files dragged from other applications; until then no drop
    // reaches it.
    void registerForFileDrops();
    bool registeredForFileDrops() const;
    // A drag of files over the view: entered on its first motion, updated on every later one;
    // the answer says whether the view takes it. Exited when it leaves without a drop. A drop
    // asks performDrop first and, when it answers true, concludeDrop delivers it.
    virtual DragOp draggingEntered(const DragInfo&) { return DragOp::None; }
    virtual DragOp draggingUpdated(const DragInfo&) { return DragOp::None; }
    virtual void draggingExited() {}
    virtual bool performDrop(const DragInfo&) { return false; }
    virtual void concludeDrop(const DragInfo&) {}
    // One of the platform's standard menu actions, sent to the view that has the keys.
    virtual void standardAction(StandardAction) {}
    struct Impl;
    std::unique_ptr<Impl> impl;
};

// The system input method of the key window's first responder.
class TextInputContext {
public:
    static TextInputContext* current();  // null when no view has the keys
    bool handleEvent(const KeyEvent&);   // true when the input method took the key
    void discardMarkedText();            // the input method forgets its composition
    // Input sources of the input-method framework on the session bus (Fcitx5 or IBus); none
    // without one.
    std::optional<Utf8> selectedKeyboardInputSource();
    bool selectKeyboardInputSource(const Utf8& id);
};

// ---------------- folders ----------------
namespace paths {
Utf8 home();         // without trailing slash
Utf8 userSupport();  // base of the per-user configuration folder ($XDG_CONFIG_HOME or ~/.config)
Utf8 documents();
Utf8 desktop();
// "<resources>/<name>.<type>" (no dot when type is empty) when that file exists; a name may hold
// subfolders but never "..". The resources folder
// is <exe>/../share/vorevovo, else the source tree's when run from a build tree, else <exe>/resources;
// run from a build tree, the files the build made in <exe>/resources are found after it.
std::optional<Utf8> resource(const Utf8& name, const Utf8& type);
Utf8 resourceFolder();     // empty when there is none
Utf8 executableFolder();
}  // namespace paths

void log(const Utf8&);  // stderr

// ---------------- backends ----------------
enum class Backend { Gtk, Headless };
// Before anything else. False when that backend is not linked in, cannot start (no display), or
// another backend already runs in this process. A second call for the running backend answers true.
bool init(Backend, int& argc, char**& argv);
bool init(Backend);  // without arguments
class Headless;      // platform/headless.h
Headless* headless();  // null unless the headless backend runs

// ---------------- pasteboard, workspace, input source, identifiers ----------------
// Clipboard and shell services.

// The general pasteboard. kString is the plain string; any other type name is a private type of
// ours (GTK offers it as the target "application/x-vorevovo-" + the name in lower case). The strings
// are UTF-8. GTK reads another client's copy synchronously: the wait spins a nested loop, so timers,
// wake-ups and drawing may run inside these calls. Our own copy is answered without a round trip.
class Pasteboard {
public:
    static Pasteboard& general();
    static constexpr const char* kString = "text/plain;charset=utf-8";
    // Clears the pasteboard and takes it over with these types; their strings are set afterwards.
    void declareTypes(const std::vector<Utf8>& types);
    // False when the type was not declared by the last declareTypes or the pasteboard was taken
    // over by another client since.
    bool setString(const Utf8& type, const Utf8& value);
    std::optional<Utf8> string(const Utf8& type);
    bool hasType(const Utf8& type);
    // Hands our copy to a clipboard manager so that it outlives the process (GTK; at termination).
    void store();
};

namespace workspace {
// Opens the URL with the default application; false when the URL is malformed (nothing opened).
// Headless: recorded, nothing opened.
bool openURL(const Utf8& url);
// Opens the file with its default application; false for a path that makes no URI.
bool openFile(const Utf8& path);
}  // namespace workspace

// The current keyboard input source, as TextInputContext has it; nullopt and false without an
// input-method framework on the session bus.
std::optional<Utf8> selectedKeyboardInputSource();
bool selectKeyboardInputSource(const Utf8& id);

// A new UUID, 36 characters in upper case. Any thread. Headless: a fixed sequence.
Utf8 uuidString();


// ---------------- panels (drag and drop, menu actions and panels) ----------------
// Modal file panels of the platform. They run their own nested loop (timers, wake-ups and
// drawing go on) and answer the chosen local path in UTF-8, or nullopt when cancelled.
// Headless: answered from the test's queue (see Headless::queueOpenPanel).
namespace panels {
// startFolder: the folder shown first (null: the platform's choice); title: the panel's title
// (null: the platform's own).
std::optional<Utf8> openFile(const Utf8* startFolder, const Utf8* title = nullptr);
// proposedName: the name in the name field (null: empty). An existing file is confirmed before
// it is answered.
std::optional<Utf8> saveFile(const Utf8* startFolder, const Utf8* proposedName, const Utf8* title = nullptr);
}  // namespace panels

// The shared colour panel: one per process, not modal, floating above the other windows and
// polled by its owner. It exists from its first makeKeyAndOrderFront on; close hides it.
class ColorPanel {
public:
    static ColorPanel& shared();
    void setShowsAlpha(bool);
    bool showsAlpha() const;
    void setContinuous(bool);
    void setColor(Color);
    Color color() const;  // what the user has chosen so far
    void setLevel(int);   // as Window::setLevel
    void makeKeyAndOrderFront();
    bool exists() const;
    bool isVisible() const;
    void close();
};

// The shared font panel, in the same manner as the colour panel.
class FontPanel {
public:
    static FontPanel& shared();
    void setPanelFont(const Font&);
    // The font the user has chosen in the panel, at its size, in place of base; base itself while
    // the panel has none.
    Font convertFont(const Font& base) const;
    void setLevel(int);
    void makeKeyAndOrderFront();
    bool exists() const;
    bool isVisible() const;
    void close();
};

// ---------------- sound, HTTP (sound, HTTP GET and TLS sockets) ----------------
class SoundDelegate {
public:
    virtual ~SoundDelegate() = default;
    // On the UI thread, once the sound has played to its end (true) or failed while playing.
    virtual void soundDidFinish(bool successfully) = 0;
};

// A sound file, decoded and ready to play. One at a time is the caller's rule. Times are in
// seconds. GStreamer's playbin; the headless backend plays into a sink that keeps real-time
// pace without an audio device.
class SoundPlayer {
public:
    // Null when the file cannot be played (missing, not audio). The delegate may be null.
    static std::unique_ptr<SoundPlayer> open(const Utf8& path, SoundDelegate* delegate);
    virtual ~SoundPlayer() = default;
    virtual void prepareToPlay() = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void stop() = 0;  // like pause: the position stays where it was
    virtual bool isPlaying() const = 0;
    virtual double currentTime() const = 0;
    virtual void setCurrentTime(double seconds) = 0;
    virtual double duration() const = 0;
    virtual void setVolume(double zeroToOne) = 0;
};

struct StreamError {
    enum Domain { None, Posix, OsStatus, Http, Other } domain = None;
    long code = 0;  // Posix: errno; Other: the client's own code. A response with an error status
                    // is no stream error: its body reads like any other (Http is never given).
};

// One synchronous HTTP request with a method and a URL, no header fields or body of ours, read as
// a stream. Only http and https; certificates are checked; no proxy from the environment; no
// redirects followed. A HEAD request reads no body. Any thread; one stream is used by one thread.
class HttpStream {
public:
    // Null when the request cannot be made: a URL that is not http or https or holds control
    // characters, a method that is not letters only.
    static std::unique_ptr<HttpStream> create(const Utf8& method, const Utf8& url);
    virtual ~HttpStream() = default;
    virtual bool open() = 0;                                // false: see error(); reading may still be tried
    virtual long read(void* buffer, std::size_t size) = 0;  // >0 bytes, 0 at the end, <0 on an error
    virtual StreamError error() const = 0;
    // The body's length as the response announced it after open; -1 when it did not.
    virtual long long contentLength() const = 0;
};

}  // namespace pf
