// The drop-target side of WinView.
#include "host/drop.h"

#include <string>

#include "host/msg.h"
#include "host/shell.h"
#include "host/winmsg.h"
#include "host/winview.h"
#include "text/text.h"

int mac_drop_register(HWND w) {
    if (!w || (w->bits2 & WND2_DESTROYED) || !w->nsview) return 0;
    w->nsview->registerForFileDrops();
    w->bits2 |= WND2_DROPTARGET;
    return 1;
}

pf::DragOp WinView::draggingEntered(const pf::DragInfo&) { return pf::DragOp::Generic; }
pf::DragOp WinView::draggingUpdated(const pf::DragInfo&) { return pf::DragOp::Generic; }
void WinView::draggingExited() {}
bool WinView::performDrop(const pf::DragInfo&) { return true; }

void WinView::concludeDrop(const pf::DragInfo& info) {
    HWND w = hwnd;
    if (!w || (w->bits2 & WND2_DESTROYED)) return;
    std::string lines;
    for (const pf::Utf8& p : info.paths) {
        lines += p;
        lines += "\r\n";
    }
    HTEXT t = mac_text_of_utf8(lines);
    if (!t) return;
    // Sent, not posted: the receiver reads the text before it is freed.
    SendMessage(w, WM_DROPPATHS, reinterpret_cast<uint64_t>(t), 0);
    text_free(t);
}
