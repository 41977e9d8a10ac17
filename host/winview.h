// The native objects of emulated windows: WinView, the platform view that shows one view
// window, and Dialogwork, the delegate of a top-level window's platform window. Both turn
// platform callbacks into the emulated window's state and messages.
#pragma once
#include "host/wnd.h"
#include "platform/platform.h"

class WinView : public pf::View {
public:
    explicit WinView(HWND w) : hwnd(w) {}
    HWND hwnd;  // the window shown; never changes

    bool isFlipped() const override;
    bool isOpaque() const override { return true; }
    bool acceptsFirstResponder() override { return true; }
    bool acceptsFirstMouse() override { return true; }  // a click into an inactive window is delivered
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    // The painting bridge: stores the paint rectangle, fills the background of view windows, sends
    // WM_PAINT, then draws the non-client parts and the caret.
    void drawRect(pf::Graphics&, pf::Rect dirty) override;

    // ---- keyboard input and the input method's handover (host/key.cpp) ----
    void keyDown(const pf::KeyEvent&) override;
    void flagsChanged(const pf::KeyEvent&) override;
    // ---- the system input method (host/ime.cpp) ----
    bool hasMarkedText() const override { return markedRange.length != 0; }
    void setMarkedText(const pf::Utf16&, pf::TextRange selected, pf::TextRange replacement) override;
    void unmarkText() override;
    void insertText(const pf::Utf16&, pf::TextRange replacement) override;
    void doCommand(const char* selector) override;
    pf::TextRange queryMarkedRange() const override { return markedRange; }
    // A byte offset and a count of characters.
    pf::TextRange querySelectedRange() override;
    std::optional<pf::Utf16> substringForRange(pf::TextRange) override;
    // Screen coordinates, y upward, over the characters of the range.
    pf::Rect firstRectForCharacterRange(pf::TextRange) override;
    bool drawsVerticallyForCharacterAtIndex(std::size_t) const override {
        return hwnd && (hwnd->bits2 & WND2_VERTICAL);
    }
    // Removes the shown composition from the text (the input method is not told).
    void yxime_decided();
    // The composition of the system input method: its range in characters, and where its bytes
    // stand in the view's text (lenime 0: none is shown).
    pf::TextRange markedRange{pf::TextRange::NotFound, 0};
    pf::TextRange selectedRange{0, 0};
    int64_t adrime = 0, lenime = 0;

    // ---- mouse, wheel and touch (host/mouse.cpp) ----
    void mouseDown(const pf::MouseEvent&) override;
    void mouseUp(const pf::MouseEvent&) override;
    void rightMouseDown(const pf::MouseEvent&) override;
    void rightMouseUp(const pf::MouseEvent&) override;
    void mouseDragged(const pf::MouseEvent&) override;
    void scrollWheel(const pf::ScrollEvent&) override;
    void magnify(double magnification) override;
    void touchesBegan(const std::vector<pf::Point>&) override;

    // ---- file drops (host/drop.cpp) and the standard menu actions (host/menuact.cpp) ----
    pf::DragOp draggingEntered(const pf::DragInfo&) override;
    pf::DragOp draggingUpdated(const pf::DragInfo&) override;
    void draggingExited() override;
    bool performDrop(const pf::DragInfo&) override;
    void concludeDrop(const pf::DragInfo&) override;
    void standardAction(pf::StandardAction) override;
};

// The colour of a 0xAABBGGRR value (top byte: opacity, 0 opaque). Black, red, green, blue and
// white are the platform's named colours; any other value is made once and kept for the life of
// the process. Never null; callers do not release it.
const pf::Color* mac_nscolor(uint32_t color);
// Entries the colour cache has made so far.
int mac_nscolor_count();
// Sets the cursor rectangles of a view window's view from its view record.
void mac_update_cursor_rects(HWND w);
// Non-client parts: draws (operation 210011) or hit-tests them; 1 when a point hit a part.
enum : uint32_t { NC_DRAW = 210011 };
int mac_draw_nonclient(HWND w, uint32_t operation, double* point);

// Native objects of windows torn down while a view paints. The platform goes on using the view it
// draws, and the tree it walks, after drawRect returns, so nothing native is deleted while a drawRect
// runs: these delete at once when no paint runs, else keep the object until mac_release_parked runs
// with no paint (the tick frees destroyed windows, and the reset).
int mac_painting();                     // drawRect calls under way
void mac_release_view(pf::View* v);     // out of its superview at once
void mac_release_window(pf::Window* w);
int mac_release_parked();               // answers how many it deleted; 0 while a paint runs

class Dialogwork : public pf::WindowDelegate {
public:
    pf::Window* window = nullptr;
    HWND hwnd = nullptr;

    bool windowShouldClose(pf::Window&) override;
    void windowWillClose(pf::Window&) override {}
    void windowDidBecomeMain(pf::Window&) override;
    void windowDidResignMain(pf::Window&) override;
    void windowDidResize(pf::Window&) override;
    // Ends the window's modal loop with the code, when it runs one.
    void dialogClose(int64_t code);
};
