#include "ime/wordlist.h"

#include "ime/spell.h"

#include <string>

#include "base/chr.h"
#include "edit/caret.h"
#include "host/focus.h"
#include "host/wnd.h"
#include "ime/dic.h"
#include "ime/imedic.h"
#include "ime/imeruby.h"
#include "ime/imeseg.h"
#include "text/load.h"
#include "text/sort.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textchr.h"
#include "ui/dlg.h"
#include "ui/tab.h"
#include "view/dizaro.h"
#include "view/viewkind.h"
#include "view/viewwnd.h"

namespace {

constexpr uint32_t kListStyle = 21233666;
constexpr int kListId = 30200;
constexpr uint32_t kVerbClass8 = 0x40000;  // a class-8 entry that conjugates as a verb

const char* title_of(uint32_t command) {
    switch (command) {
    case WL_ENGLISH: return "\x89\x70\x92\x50\x8C\xEA\x82\xCC\x88\xEA\x97\x97";                  // 英単語の一覧
    case WL_ADJECTIVES: return "\x8C\x60\x97\x65\x8E\x8C\x82\xCC\x88\xEA\x97\x97";               // 形容詞の一覧
    case WL_VERBS: return "\x93\xAE\x8E\x8C\x82\xCC\x88\xEA\x97\x97";                            // 動詞の一覧
    default: return "\x83\x4A\x83\x5E\x83\x4A\x83\x69\x8C\xEA\x82\xCC\x88\xEA\x97\x97";          // カタカナ語の一覧
    }
}

// Whether the command's list takes the entry; its ending goes to *ending.
bool selects(uint32_t command, const DICENTRY& e, std::string* ending) {
    const uint32_t cls = e.attr & DA_CLASS, row = (e.attr & DA_ROWMASK) >> DA_ROWSHIFT;
    ending->clear();
    switch (command) {
    case WL_ADJECTIVES:
        if (cls != 2 && cls != 3) return false;
        break;
    case WL_VERBS:
        if (!(cls >= 5 && cls <= 7) && !(cls == 8 && (e.attr & kVerbClass8))) return false;
        break;
    default: return text_chrclass(e.word) == CK_KATA;
    }
    *ending = ime_dic_ending(cls, row, e.eflags & DE_ONEKANA);
    return true;
}

}  // namespace

HTEXT ime_word_list(HTEXT t, uint32_t command) {
    HTEXT list = text_new();
    if (!list) return nullptr;
    if (command == WL_ENGLISH) {
        // A missing list is an empty one.
        text_load(list, kSpellList);
        text_rewind(list);
        return list;
    }
    text_reset(list, 512000, 256000);
    if (t) {
        ImeDicRead lk;
        std::string line, ending;
        for (int pos = 0;; pos++) {
            IMEDIC* d = ime_dic_chain(t, pos);
            if (!d) break;
            if (d->dflags & DD_TEXT) continue;
            for (const DICENTRY* e = d->byreading; e && e < d->byreading_end; e++) {
                if (!e->word || !e->wordlen) continue;
                // The word's own bytes, NUL-terminated for the character class.
                line.assign(e->word, e->wordlen);
                if (!selects(command, DICENTRY{e->reading, line.c_str(), e->attr, e->readlen, e->wordlen, e->eflags, e->packed},
                             &ending))
                    continue;
                if (!ending.empty()) line += ime_widened(ending.data(), int64_t(ending.size()), 0);
                line += '\t';
                if (e->reading) line.append(e->reading, e->readlen);
                line += ending;
                line += '\n';
                text_addbytes(list, line.data(), int64_t(line.size()));
            }
        }
    }
    text_sortall(list, 2);
    text_rewind(list);
    return list;
}

int ime_word_list_dialog(HVIEW v, uint32_t command) {
    if (!v || !v->text) return 0;
    HTEXT list = ime_word_list(v->text, command);
    if (!list) return 0;
    HWND d = dlg_new();
    HWND pane = d ? dlg_new_pane(d) : nullptr;
    HVIEW lv = nullptr;
    int inserted = 0;
    if (pane) {
        dlg_set(d, DLG_TITLE, reinterpret_cast<intptr_t>(title_of(command)));
        dlg_add_okcancel(pane);
        lv = view_create(list, pane, kListStyle, kListId, 0);
    }
    if (lv) {
        // One word a row, as smart input's candidate list.
        lv->kind = int32_t(VIEWKIND_LIST);
        lv->tablistside |= TLS_VERTICAL;
        if (dlg_run(d) == 1 && text_len(list)) {
            HTEXT doc = v->text;
            const int64_t before = text_len(doc);
            text_addfield(doc, list);
            inserted = text_len(doc) > before ? 1 : 0;
            caret_sync(v);
        }
    }
    if (d && IsWindow(d)) dlg_close(d);
    text_free(list);
    return inserted;
}

int ime_half_char(HTEXT out, const char* s) {
    if (!out || !s || !*s) return 0;
    const uint16_t h = chr_tohalfwidth(s);
    if (!h) return 0;
    char b[2] = {char(h & 0xFF), char(h >> 8)};
    text_addbytes(out, b, h > 0xFF ? 2 : 1);
    return 1;
}

void ime_half_text(HTEXT out, const char* s, int64_t len) {
    if (!out || !s) return;
    for (int64_t i = 0; i < len;) {
        int n = text_chrlen(s + i);
        if (n <= 0) n = 1;
        if (i + n > len) n = int(len - i);
        if (n < 2 || !ime_half_char(out, s + i)) text_addbytes(out, s + i, n);
        i += n;
    }
}
