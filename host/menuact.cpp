#include "host/menuact.h"

#include "host/roads.h"
#include "host/winview.h"

uint32_t mac_menu_command(pf::StandardAction a) {
    using A = pf::StandardAction;
    switch (a) {
    case A::NewDocument: return MA_NEW;
    case A::OpenDocument: return MA_OPENFILER;
    case A::Open: return MA_RECENT;
    case A::SaveDocument: return MA_SAVE;
    case A::SaveDocumentAs: return MA_SAVEAS;
    case A::Revert: return MA_REVERT;
    case A::PageLayout: return MA_PAGELAYOUT;
    case A::Print: return MA_PRINT;
    case A::Undo: return MA_UNDO;
    case A::Redo: return MA_REDO;
    case A::Cut: return MA_CUT;
    case A::Copy: return MA_COPY;
    case A::Paste: return MA_PASTE;
    case A::Delete: return MA_DELETE;
    case A::SelectAll: return MA_SELECTALL;
    case A::FindPanel: return MA_FIND;
    case A::ReplacePanel: return MA_REPLACE;
    case A::FindNext: return MA_FINDNEXT;
    case A::FindPrevious: return MA_FINDPREV;
    case A::Help: return MA_HELP;
    case A::CenterSelection: return MA_CENTER;
    case A::About: return MA_ABOUT;
    case A::Preferences: return MA_PREFERENCES;
    case A::Close: return 0;
    }
    return 0;
}

void WinView::standardAction(pf::StandardAction a) {
    if (a == pf::StandardAction::Close)
        text_road(host_roads.perform_close, hwnd);
    else
        text_road(host_roads.menu_action, hwnd, mac_menu_command(a), nullptr);
}
