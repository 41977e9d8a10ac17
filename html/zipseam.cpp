#include "html/zipseam.h"

#include <strings.h>

#include <cstring>

#include "text/tobj.h"

namespace {

const char kImageList[] = ".bmp .jpg .jpeg .png .gif .2bp";
const char kBinaryList[] =
    ".wav .avi .fon .cpl .dll .exe .lnk .lib .obj .xls .zip .doc .pdf .mp4 .m4a .bk .bmp .jpg .jpeg .png .gif .2bp";

// An extension is on a list when it is one of its blank- or ";"-separated words, ASCII
// case ignored.
int on_list(const char* list, const char* ext) {
    if (!ext || !*ext) return 0;
    size_t len = strlen(ext);
    for (const char* p = list; *p;) {
        while (*p == ' ' || *p == ';') p++;
        size_t n = strcspn(p, " ;");
        if (n == len && strncasecmp(p, ext, n) == 0) return 1;
        p += n;
    }
    return 0;
}

}  // namespace

// Weak: the text types' extension lists replace these as soon as they are linked in.
__attribute__((weak)) int style_is_image_ext(const char* ext) { return on_list(kImageList, ext); }
__attribute__((weak)) int style_is_binary_ext(const char* ext) { return on_list(kBinaryList, ext); }

int xml_text_detect(HTEXT) { return 0; }
int xml_pretty(HTEXT) { return 0; }

int frame_decode_loaded(HTEXT t, int) {
    if (!t) return 1;
    tobj_defproc(t, TM_COMMAND, TC_DECODE, 0);
    tobj_defproc(t, TM_COMMAND, TC_EOLREPAIR, 0);
    return 1;
}
