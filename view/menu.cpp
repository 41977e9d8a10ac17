#include "view/menu.h"

#include "base/id.h"
#include "text/text.h"
#include "text/textline.h"

int menu_find(HTEXT t, uint32_t id) {
    if (!t || !id) return 0;
    text_rewind(t);
    if (text_len(t) > 0) {
        do {
            if (id_oftext(t) == id) return 1;
        } while (text_linedown(t));
    }
    text_gotoend(t);
    return 0;
}
