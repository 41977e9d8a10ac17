#include "mail/mbxstatus.h"

#include <string>

#include "draw/drawprim.h"
#include "mail/mbx.h"
#include "mail/mbxint.h"
#include "settings/prefs.h"
#include "text/text.h"
#include "view/dizaro.h"

namespace {

// The colours of a view without a window: those draw_setup_colors gives.
const tagDIZARO& plain_view() {
    static tagDIZARO v = [] {
        tagDIZARO z{};
        draw_setup_colors(&z);
        return z;
    }();
    return v;
}

const tagDIZARO& colours_of(HVIEW v) {
    if (!v) return plain_view();
    if (!v->colorsok) draw_setup_colors(v);
    return *v;
}

struct LABEL {
    uint32_t all, none;
    const char* text;
};
// In the order they are shown.
constexpr LABEL kLabels[] = {
    {MBXF_TASK | MBXF_SEND, 0, "\x95\xDB\x97\xAF"},  // 保留
    {MBXF_TASK, MBXF_SEND, "\x81\xA6"},              // ※
    {MBXF_SEND, MBXF_TASK, "\x91\x97\x90M"},         // 送信
    {MBXF_NEW, 0, "\x90V\x92\x85"},                  // 新着
    {MBXF_RECV, 0, "\x8E\xF3\x90M"},                 // 受信
    {MBXF_DEL, 0, "\x8D\xED\x8F\x9C"},               // 削除
    {MBXF_CHECK, 0, "\x81\x9A"},                     // ★
    {MBXF_DONE, 0, "\x8D\xCF"},                      // 済
    {MBXF_RSS, 0, "\x96\xF1"},                       // 約
    {MBXF_RCVHF, 0, "\x94\xBC"},                     // 半
};

}  // namespace

uint32_t mbx_status_flags(const char* f) {
    if (!f) return 0;
    const char* end = f;
    while (*end && *end != '\t' && *end != '\r' && *end != '\n') end++;
    uint64_t w = 0;
    for (int i = 0; i < 3; i++) {
        while (f < end && *f == ' ') f++;
        if (!mbxi::rd36(f, end, &w)) return 0;
    }
    return uint32_t(w);
}

uint32_t mbx_status_colour(HVIEW v, uint32_t flags) {
    const tagDIZARO& c = colours_of(v);
    if ((flags & (MBXF_TASK | MBXF_SEND)) == (MBXF_TASK | MBXF_SEND)) return c.heldfg;
    if (flags & MBXF_TASK) return c.taskfg;
    if (flags & MBXF_SEND) return c.sendfg;
    if (flags & MBXF_NEW) return c.newfg;
    constexpr uint32_t fixed[4] = {MBXF_OWNITEM, 0x8000, 0x4000, 0x10000};
    for (int i = 0; i < 4; i++)
        if (flags & fixed[i]) return cfg_prefs.statcolor[i];
    return c.textfg;
}

HTEXT mbx_status_labels(HVIEW v, const char* field2, uint32_t* colour) {
    const uint32_t fl = mbx_status_flags(field2);
    std::string s;
    // A plain file, or a folder that can still be expanded, carries the file mark.
    if ((fl & MBXF_OWNITEM) && ((fl & 0x80) || !(fl & 0x100))) s += "\x1Ftplus\x1E";
    bool first = true;
    auto add = [&](const std::string& label) {
        if (!first) s += ' ';
        s += label;
        first = false;
    };
    for (const LABEL& l : kLabels)
        if ((fl & l.all) == l.all && !(fl & l.none)) add(l.text);
    if (fl & MBXF_MULTI)
        add("\x1F" "C\x1D=" + mbxi::b36(mbx_status_colour(v, MBXF_NEW)) + "\x1E\x93Y\x1F/C\x1E");  // 添
    if (colour) *colour = mbx_status_colour(v, fl);
    return text_newstr(s.c_str());
}
