#include "frame/framefield.h"

#include "settings/cfgres.h"
#include "text/text.h"
#include "ui/menu.h"

namespace {

// The insert-macro template: a title line, the date and time submenus, the text fields, then
// the blank, the line feed and the command entries that the field menu leaves out.
const char kTemplate[] =
    ".INSMAC\n"
    "..日付(&D)\n"
    "DATE\t年/月/日(&D)\n"
    "DATEJ\t年月日(&J)\n"
    "..時刻(&T)\n"
    "TIME\t時:分(&T)\n"
    "TIMES\t時:分:秒(&S)\n"
    "TEXT1\tテキスト(&X)\n"
    "TITLE\tタイトル(&I)\n"
    "SPACE\t空白(&B)\n"
    "LF\t改行(&L)\n"
    "CMD\tコマンド(&C)\n";

}  // namespace

std::string insert_field_menu_text() {
    std::string s = cfg_u8(kTemplate);
    if (size_t e = s.find('\n'); e != std::string::npos) s.erase(0, e + 1);
    size_t p = 0;
    while (p < s.size()) {
        size_t e = s.find('\n', p);
        if (e == std::string::npos) e = s.size();
        if (s.compare(p, 6, "TITLE\t") == 0) {
            s.resize(e + 1 <= s.size() ? e + 1 : s.size());
            break;
        }
        p = e + 1;
    }
    return s;
}

uint32_t insert_field_menu() {
    const std::string s = insert_field_menu_text();
    HTEXT m = text_newstr(s.c_str());
    if (!m) return 0;
    const uint32_t r = menu_popup_simple(m);
    text_free(m);
    return r;
}
