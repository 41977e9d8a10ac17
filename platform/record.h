// What the platform layer can record of the calls made to it, for tests (the headless backend keeps
// them; the GTK backend does not).
#pragma once
#include "platform/platform.h"

namespace pf {

struct DrawRecord {
    enum Kind { FillRect, BlendRect, TextLine, DrawImage } kind = FillRect;  // DrawImage: rect = destination, color.a = fraction
    const View* view = nullptr;
    Rect rect;       // view coordinates; for text: the line's logical box
    Rect device;     // the same in device pixels of the view's backing surface (y downward)
    Point position;  // text: the line's origin
    Color color;     // fill colour, or the line's foreground
    Utf16 text;
    Utf8 face;       // the face name the font was asked by
    Utf8 font;       // the font's display name: its family, " Bold", " Italic"
    double size = 0;
    TextMode mode = TextMode::Horizontal;
    std::vector<pf::TextLine::Run> foregroundRuns, backgroundRuns;
};

// Platform calls in order: "setTitle", "setFrame", "orderFront", "makeKeyAndOrderFront", "orderOut",
// "close", "setLevel", "makeFirstResponder" (windows); "setFrame", "setHidden", "setNeedsDisplayInRect", "scrollRect" (views).
struct CallRecord {
    Utf8 name;
    const Window* window = nullptr;
    const View* view = nullptr;
    Rect rect;
    Size delta;
};

}  // namespace pf
