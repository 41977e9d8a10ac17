#include "settings/cfgeditseam.h"

#include <string>

#include "base/rec.h"
#include "base/recfield.h"
#include "text/text.h"
#include "text/textstr.h"
#include "ui/dlg.h"
#include "ui/msgbox.h"

namespace {
constexpr char kTitle[] = "\x96\xBC\x91O";  // 名前
// ピリオドで始まる名前は指定できないので、変更してください。
constexpr char kNoPeriod[] =
    "\x83s\x83\x8A\x83I\x83h\x82\xC5\x8En\x82\xDC\x82\xE9\x96\xBC\x91O\x82\xCD\x8Ew\x92\xE8\x82\xC5\x82\xAB\x82\xC8"
    "\x82\xA2\x82\xCC\x82\xC5\x81" "A\x95\xCF\x8D" "X\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2\x81" "B";
}  // namespace

int cfg_name_dialog(HTEXT record) {
    if (!record) return 0;
    const char* old = rec_gethdrtext(record, REC_HDR_SUBJECT);
    std::string name = old ? old : "";
    name.resize(name.find_first_of("\r\n") == std::string::npos ? name.size() : name.find_first_of("\r\n"));
    for (;;) {
        HTEXT t = text_newstr(name.c_str());
        if (!t) return 0;
        const int ok = dlg_input(kTitle, nullptr, t);
        name.assign(text_cstr(t), size_t(text_len(t)));
        text_free(t);
        if (!ok) return 0;
        if (!name.empty() && name[0] == '.') {
            msgbox_ok("%s", kNoPeriod);
            continue;
        }
        rec_sethdrtext(record, REC_HDR_SUBJECT, name.c_str());
        return 1;
    }
}

int cfg_filter_dialog(HWND) { return 0; }

int cfg_set_maint(HTEXT, uint32_t) { return 0; }
