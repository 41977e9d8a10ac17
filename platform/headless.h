// The headless backend, for tests: no display, a manual clock, recorded calls and drawing, and
// backing surfaces that can be read back or composed into a PNG. pf::init(pf::Backend::Headless),
// then pf::headless() hands out this object.
//
// Time only moves when the test moves it. advance(ms) goes in 10 ms steps, the way an idle UI thread
// sees the clock: each step fires every due timer once and pumps. stall(ms) moves it in one jump, the
// way a busy UI thread does: each due timer fires once, late timers are not caught up.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>

#include "platform/platform.h"
#include "platform/record.h"

namespace pf {
namespace detail {
class HeadlessBackend;
}

class ManualClock : public Clock {
public:
    std::uint64_t realtimeMs() override;  // starts at 2024-01-01 00:00:00 UTC
    double monotonicSeconds() override;   // starts at 0
    double nowMs() const { return now_.load(); }
    void jump(double ms);  // moves time only; nothing fires until the next pump
    void reset() { now_.store(0); }

private:
    // Worker threads read the clock while the test moves it.
    std::atomic<double> now_{0};
};

struct WindowRecord {
    const Window* window = nullptr;
    Utf8 title;
    Rect frame;
    bool visible = false;
    bool main = false;
    int order = -1;  // 0 = frontmost visible window; -1 when not shown
    int level = 0;
};

class Headless {
public:
    explicit Headless(detail::HeadlessBackend& b) : b_(b) {}

    // Forgets timers, pending wake-ups, records, folder and screen settings; the clock goes back to 0.
    // Windows and views stay with their owners.
    void reset();

    ManualClock& clock();
    void advance(double ms);
    void stall(double ms);
    // Delivers pending wake-ups, fires due timers and paints dirty views of visible windows until nothing
    // is left. Answers how many of those it did.
    int pump();

    int wakeEventsPosted() const;  // postWake calls since reset
    std::size_t timerCount() const;
    bool terminated() const;  // App::terminate went through the delegate

    std::vector<WindowRecord> windows() const;  // in creation order
    const std::vector<CallRecord>& calls() const;
    const std::vector<DrawRecord>& drawCalls() const;
    std::vector<Utf16> measures() const;  // every string measured through the platform, in order
    void clearRecords();

    // What the window system or the user does.
    void closeButton(Window&);
    void resize(Window&, Size);  // keeps the top left corner, as a drag of the bottom right corner does
    void activate(Window&);     // becomes the main window

    // Paints the window's dirty views, then composes its views (children over parents, on white) into
    // a PNG. False when the file cannot be written.
    bool screenshot(Window&, const Utf8& path);
    // The backing surface's pixel at device (x, y) as premultiplied ARGB; 0 outside.
    std::uint32_t pixel(const View&, int x, int y) const;

    void setScreen(const ScreenInfo&);  // default: 1440 x 900, all of it visible
    // Folders. Until a test sets them, home and support are temporary folders of this process.
    void setHome(const Utf8&);
    void setSupport(const Utf8&);
    void setResources(const Utf8&);

    // ---- modal loops and alerts ----
    // The scripted steps that App::runModal takes, oldest first, shared by nested sessions: each step
    // runs its action (may be empty), pumps, then moves the clock by advanceMs in 10 ms steps, ending
    // early once the innermost session is stopped. A session that finds no step left ends with
    // App::kModalScriptEnded.
    void modalStep(std::function<void()> action, double advanceMs = 0);
    std::size_t modalStepsLeft() const;
    // Answers for runAlert, oldest first (button -1: Escape); an alert with none left is escaped.
    void answerAlert(AlertAnswer);
    const std::vector<Alert>& alertsShown() const;

    // ---- pasteboard, workspace and identifiers ----
    // The pasteboard's strings by type; setPasteboard stands for a copy made by another application
    // (it replaces ours). opened() lists the URIs handed to the default application, oldest first.
    // Reset empties both, and uuidString starts its sequence again.
    std::map<Utf8, Utf8> pasteboard() const;
    void setPasteboard(const std::map<Utf8, Utf8>& contents);
    const std::vector<Utf8>& opened() const;

    // ---- keys (keyboard input) ----
    // Types one key into the first responder of the main window, built as the GTK backend builds it
    // from a US keyboard: "a", "A", "ctrl+a", "shift+Tab", "alt+F5", "cmd+shift+3", "Return",
    // "KP_Enter", "Left", "Page_Up", "space", "minus", "yen", "あ". A modifier alone ("alt") is a tap:
    // flagsChanged down and up. False for a name it does not know or when no view has the keys.
    bool key(const std::string& spec);
    bool key(const KeyEvent&);  // as it stands: keyDown, or flagsChanged for a modifier change
    // The input method: whether it takes the keys handed to it (default: it hands them all back), the
    // keys it was handed since reset, and a commit of text (a shown composition is removed first).
    void imeTakesKeys(bool);
    const std::vector<KeyEvent>& imeKeys() const;
    void imeCommit(View&, const Utf16&);
    // The input method's composition, in the order the GTK backend calls the view: a preedit of
    // text with its selected segment (UTF-16 units) is setMarkedText (an empty one unmarkText);
    // cancel is unmarkText when a composition is shown. discards() counts the views' requests to
    // forget the composition (TextInputContext::discardMarkedText) since reset.
    void imePreedit(View&, const Utf16&, TextRange selected);
    void imeCancel(View&);
    int imeDiscards() const;

    // ---- mouse (mouse, wheel and touch input) ----
    // Presses and releases at a point of the window (window base coordinates, y upward), routed
    // to the topmost visible view under it; drags and the release go to the view that took the
    // press, as a pointer grab does. clicks is the click count the platform computed. False when
    // no view is under the point (or no press is under way, for drag and mouseUp).
    bool mouseDown(Window&, Point inWindow, int clicks = 1, std::uint32_t modifiers = 0);
    bool drag(Window&, Point inWindow);
    bool mouseUp(Window&, Point inWindow, std::uint32_t modifiers = 0);
    bool rightMouseDown(Window&, Point inWindow);
    bool rightMouseUp(Window&, Point inWindow);
    // The wheel, a pinch step and touches go to the view itself.
    void scroll(View&, double dx, double dy);
    void magnify(View&, double magnification);
    void touches(View&, const std::vector<Point>& inView);
    // A move of the pointer without a button, to a screen point (y upward), over the window or
    // none: the application's mouse-moved monitor sees it.
    void mouseMovedTo(Point screen, Window* over);
    // The topmost visible view of the window under the point; null when none.
    View* viewAt(Window&, Point inWindow) const;

    // ---- panels (drag and drop, menu actions and panels) ----
    // Answers of the modal file panels, oldest first (nullopt: the user cancels). A panel that
    // finds no answer left is cancelled and counted in unscriptedPanels: a test that opens more
    // panels than it scripted has a fault.
    void queueOpenPanel(std::optional<Utf8> path);
    void queueSavePanel(std::optional<Utf8> path);
    struct PanelRecord {
        bool save = false;
        std::optional<Utf8> folder, name, title;  // as the caller asked: start folder, proposed name, title
    };
    const std::vector<PanelRecord>& panelsShown() const;
    int unscriptedPanels() const;
    // The floating panels as the platform shows them, and what the user does in them.
    struct FloatingPanel {
        bool exists = false, visible = false, showsAlpha = false;
        int level = 0;
    };
    FloatingPanel colorPanel() const;
    FloatingPanel fontPanel() const;
    void userPicksColor(Color);
    void userPicksFont(const Font&);
    void userClosesColorPanel();
    void userClosesFontPanel();

    // ---- drops and standard menu actions ----
    // Drags the files over the view and drops them, in the order the GTK backend delivers them:
    // entered, updated, then performDrop and, when it answers true, concludeDrop. False when the
    // view is not registered for file drops, does not take the drag or refuses the drop.
    bool dropFiles(View&, const std::vector<Utf8>& paths);
    void standardAction(View&, StandardAction);

private:
    detail::HeadlessBackend& b_;
};

}  // namespace pf
