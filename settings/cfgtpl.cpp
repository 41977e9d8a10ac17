// The factory templates of the mail composer and the folder keys that choose them.
#include "settings/cfgtpl.h"

#include <string>

#include "text/recfield.h"
#include "settings/cfgres.h"
#include "settings/cfgset.h"
#include "text/text.h"
#include "text/textadd.h"

namespace {

struct TEMPLATE {
    RECID id;  // the standard record when a is 0
    const char* name;
    const char* body;  // UTF-8 lines, each ended by "\n"
};

const TEMPLATE TEMPLATES[] = {
    {{0, 0, 0, 0}, "標準", "--\n<date>\n"},
    {{2004434721u, 293546887u, 305893902u, 319000934u},
     "返信",
     "件名: <org title>\n差出人: <org name>\n<quote><text></quote>\n--\n<name> <email>\n"},
    {{2004434721u, 293546887u, 305893902u, 319000935u},
     "転送",
     "From: <org from>\nDate: <org date>\nSubject: <org title>\n--------------------\n<body>\n"
     "--------------------\n<name> <email>\n"},
};

// The body's lines with CR LF ends at the record's end.
void add_body(HTEXT rec, const char* utf8) {
    std::string body = cfg_u8(utf8);
    text_gotoend(rec);
    size_t a = 0;
    for (size_t b; (b = body.find('\n', a)) != std::string::npos; a = b + 1) {
        text_addbytes(rec, body.data() + a, static_cast<int64_t>(b - a));
        text_addbytes(rec, "\r\n", 2);
    }
}

}  // namespace

int cfg_is_template_key(uint32_t key) {
    return key == CFGTPL_KEY1 || key == CFGTPL_KEY2 || key == CFGTPL_KEY3 || key == CFGTPL_KEY4;
}

int preset_templates(HTEXT, HTEXT list, uint32_t kind) {
    if (kind != CFGKIND_TEMPLATE || !list) return 0;
    for (const TEMPLATE& t : TEMPLATES) {
        RECID id = t.id;
        if (!id.a) cfg_std_recid_kind(kind, &id);
        HTEXT rec = cfg_rec_make(&id, cfg_u8(t.name).c_str());
        if (!rec) return 0;
        add_body(rec, t.body);
        rec_append(list, rec);
        text_free(rec);
    }
    return 1;
}
