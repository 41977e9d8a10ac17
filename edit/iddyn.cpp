#include "edit/iddyn.h"

#include <string>

#include "base/id.h"
#include "text/textid.h"
#include "text/str.h"
#include "edit/caret.h"
#include "frame/progroads.h"
#include "host/winmsg.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/tobj.h"
#include "view/view.h"

int id_dynrun(HVIEW v, uint32_t id) {
    if (!v) return 0;
    HTEXT list = id_dyncmd(id);
    if (!list) return 0;
    HTEXT prog = prog_roads.new_object ? prog_roads.new_object() : nullptr;
    if (!prog) return 0;
    // A program object is an object text: its properties and queries go to its procedure.
    tobj_send(prog, TM_SETINT, 27725852u, 1);
    tobj_send(prog, TM_QUERY, 264567u, reinterpret_cast<intptr_t>(list));
    text_free(prog);
    return 1;
}

int id_dynrunstr(HVIEW v, uint32_t id) {
    if (!v) return 0;
    int64_t len;
    const char* e = id_dynstrentry(id, &len);
    if (!e) return 0;
    // A copy: carrying the entry out may add to the list and move its bytes.
    std::string entry(e, static_cast<size_t>(len));
    if (entry.size() >= 4 && str_nicmp(entry.c_str(), "kbm:", 4) == 0)
        return view_sendmessage(v, WM_ASYNCNOTIFY, 18585975u, reinterpret_cast<intptr_t>(entry.c_str()), nullptr);
    HTEXT t = view_gettext(v);
    if (!t || text_addfield(t, entry.c_str()) <= 0) return 0;
    caret_sync(v);
    return 1;
}
