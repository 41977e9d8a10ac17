// Block editing of Markdown texts at the view's cursor: notation, new lines that continue
// lists, hard breaks, renumbering, breaks converted both ways, and typed full-width markers.
#include "markdown/mdedit.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "edit/caret.h"
#include "edit/caretmove.h"
#include "edit/sel.h"
#include "markdown/mdblock.h"
#include "markup/tagnote.h"
#include "text/linetab.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textline.h"
#include "text/textstr.h"
#include "text/recfield.h"
#include "search/olblock.h"
#include "edit/oltext.h"
#include "ui/msgbox.h"
#include "ui/propdlg.h"
#include "view/dizaro.h"
#include "view/redraw.h"

namespace {

constexpr uint8_t kMarkdown = 14, kJText = 21;
constexpr uint32_t kAfterInsert = 257888496;
constexpr uint32_t kTableCfg = 611896, kTableX = 1211112204u, kTableY = 1211112205u, kAlign = 2251418, kHeadColumn = 156016;  // TABLEX, TABLEY, ALIGN, CLM1
constexpr uint32_t N_QUOTE = 29553413, N_BULLET = 90844976, N_ORDERED = 90858145, N_FENCE = 206782427,
                   N_OTHER = 250554893;

bool extended(HTEXT t) { return t->mddialect != 1; }

// The innermost level of a code word.
uint32_t innermost(uint32_t w) {
    if (w == 0 || w == MD_BLANK) return 0;
    return w & 0xF;
}

bool code_has(uint32_t w, uint32_t c) { return w != MD_BLANK && md_code_has(w, c); }

int64_t line_of(HTEXT t, int64_t pos) { return text_linenum(t, pos); }

void insert_at(HTEXT t, int64_t at, const std::string& s) {
    text_setcur(t, at);
    if (!s.empty()) text_insbytes(t, s.data(), int64_t(s.size()));
}

std::string nl_of(HTEXT t) { return t->lfmode ? "\n" : "\r\n"; }

// The marker bytes of a record's line: its first content-offset bytes.
std::string markers(HTEXT t, const LINEREC* r) {
    return text_range_string(t, int64_t(r->start), int64_t(r->start) + md_content_offset(r));
}

}  // namespace

int md_line_is_structural(const LINEREC* r) {
    if (!r) return 0;
    if (md_subkind(r) != 0) return 1;
    const uint32_t b = md_block_code(r);
    if ((b >> 24) == 0xFE || b == MD_HTMLLAST) return 1;
    const uint32_t inner = innermost(b);
    if (b != MD_BLANK && (inner == MDL_CODE || inner == MDL_FENCE || inner == MDL_FORMULA || inner == MDL_DEFINE ||
                          inner == MDL_INDENT))
        return 1;
    if (code_has(md_line_code(r), MDL_DIV)) return 1;
    return 0;
}

LINEREC* md_list_item_head(HTEXT t, const LINEREC* rec) {
    if (!t || !rec) return nullptr;
    const uint32_t b = md_block_code(rec);
    for (int64_t n = text_linerec_index(t, rec); n >= 1; n--) {
        LINEREC* r = md_line_attrs(t, n);
        if (!r || md_block_code(r) != b) break;
        if (md_list_kind(r)) return r;
    }
    return nullptr;
}

int64_t md_drop_break_spaces(HTEXT t) {
    if (!t) return 0;
    const int64_t c = text_getcur(t);
    if (c < 2) return 0;
    const std::string two = text_range_string(t, c - 2, c);
    if (two != "  ") return 0;
    text_setcur(t, c - 2);
    text_delete(t, 2);
    return 2;
}

void md_insert_notation(HVIEW v, uint32_t id) {
    if (!v || !v->text) return;
    HTEXT t = v->text;
    const char* form = t->style ? tag_notation(t->style, id) : nullptr;
    const std::string s = form ? form : "";
    const std::string nl = nl_of(t);
    if (id == N_ORDERED) view_lock_redraw(v, VLR_BEGIN);
    if (sel_nonempty(v)) {
        int64_t a = text_bol(t, sel_start(v)), e = sel_end(v);
        if (e > 0 && text_bol(t, e) != e) e = text_nextlinelog(t, e) < 0 ? text_len(t) : text_nextlinelog(t, e);
        if (id == N_FENCE) {
            std::string end;
            if (e > 0 && text_bol(t, e) != e) end += nl;
            end += "```" + nl;
            insert_at(t, e, end);
            insert_at(t, a, "```" + nl);
            e += int64_t(end.size()) + 3 + int64_t(nl.size());
        } else {
            for (int64_t p = a; p < e && !s.empty();) {
                insert_at(t, p, s);
                e += int64_t(s.size());
                const int64_t next = text_nextlinelog(t, p);
                if (next < 0) break;
                p = next;
            }
        }
        sel_set_range(v, e, a);
    } else {
        const int64_t ls = text_bol(t, text_getcur(t));
        if (id == N_FENCE) {
            insert_at(t, ls, "```" + nl + nl + "```" + nl);
            text_setcur(t, ls + 3 + int64_t(nl.size()));
        } else {
            int64_t at = ls;
            if (id == N_BULLET || id == N_ORDERED)
                if (const LINEREC* r = md_line_attrs(t, line_of(t, ls))) at += md_content_offset(r);
            insert_at(t, at, s);
            text_setcur(t, at + int64_t(s.size()));
        }
        caret_sync(v);
    }
    if (id == N_ORDERED) {
        md_renumber_list(v, 0);
        view_lock_redraw(v, VLR_END);
    }
    if (id == N_OTHER) vcmd_send(v, kAfterInsert);
}

int md_newline(HVIEW v, int indent) {
    if (!v || !v->text) return 0;
    HTEXT t = v->text;
    const int64_t cur = text_getcur(t);
    const LINEREC* r = md_line_attrs(t, line_of(t, cur));
    if (!r) return 0;
    const uint32_t a = innermost(md_block_code(r));
    // Looking at other lines may move the line table: what this line says is read now.
    const bool content = int64_t(md_content_offset(r)) < linerec_len(r);
    if (a == MDL_LIST) {
        if (const LINEREC* head = md_list_item_head(t, r)) {
            const std::string mk = markers(t, head);
            const bool ordered = md_list_kind(head) == 2;
            md_drop_break_spaces(t);
            if (indent) {
                const int64_t c = text_getcur(t);
                insert_at(t, text_bol(t, c), "\t");
                text_setcur(t, c + 1);
            } else {
                const std::string s = nl_of(t) + mk;
                text_insbytes(t, s.data(), int64_t(s.size()));
                text_setcur(t, text_getcur(t) + int64_t(s.size()));
            }
            caret_sync(v);
            if (ordered) md_renumber_list(v, 0);
            return 1;
        }
    }
    if (indent) return 0;
    std::string s = nl_of(t);
    if (a == MDL_DEFINE) s += "\t";
    else if (t->mddialect == 1 && content) s = "  " + s;
    else if (a == MDL_SPECIAL) s = "<br>";
    text_insbytes(t, s.data(), int64_t(s.size()));
    text_setcur(t, cur + int64_t(s.size()));
    caret_sync(v);
    return 1;
}

void md_hard_break(HVIEW v) {
    if (!v || !v->text) return;
    HTEXT t = v->text;
    md_drop_break_spaces(t);
    const int64_t c = text_getcur(t);
    std::string s;
    const LINEREC* r = md_line_attrs(t, line_of(t, c));
    if (text_bol(t, c) != c && !md_line_is_structural(r)) s = "  ";
    s += nl_of(t);
    text_insbytes(t, s.data(), int64_t(s.size()));
    text_setcur(t, c + int64_t(s.size()));
    caret_sync(v);
}

int md_renumber_list(HVIEW v, int report) {
    if (!v || !v->text) return 0;
    HTEXT t = v->text;
    const int64_t cur = text_getcur(t);
    const int64_t n = line_of(t, cur);
    const LINEREC* r = md_line_attrs(t, n);
    if (r && code_has(md_block_code(r), MDL_LIST) && !md_list_kind(r)) r = md_list_item_head(t, r);
    if (!r || !code_has(md_block_code(r), MDL_LIST) || md_list_kind(r) != 2) {
        if (report) msgbox_ok("%s", "\x94\xD4\x8D\x86\x95\x74\x82\xAB\x89\xD3\x8F\xF0\x8F\x91\x82\xAB\x82\xCC\x92\x69"
                                    "\x97\x8E\x82\xC5\x8E\xC0\x8D\x73\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2\x81\x42");
        return 0;
    }
    const uint32_t b = md_block_code(r);
    const int c = md_code_levels(b);
    auto within = [&](const LINEREC* x) {
        return x && md_code_levels(md_block_code(x)) >= c && code_has(md_block_code(x), MDL_LIST);
    };
    int64_t first = text_linerec_index(t, r);
    for (int64_t k = first - 1; k >= 1; k--) {
        const LINEREC* x = md_line_attrs(t, k);
        if (!within(x)) break;
        if (md_block_code(x) == b && md_list_kind(x) == 2) first = k;
    }
    std::vector<int64_t> items;
    for (int64_t k = first;; k++) {
        const LINEREC* x = md_line_attrs(t, k);
        if (!within(x)) break;
        if (md_block_code(x) == b && md_list_kind(x) == 2) items.push_back(k);
    }
    view_lock_redraw(v, VLR_BEGIN);
    int num = 1;
    for (int64_t k : items) {
        const LINEREC* x = md_line_attrs(t, k);
        if (!x) continue;
        const int64_t ls = int64_t(x->start);
        const std::string mk = markers(t, x);
        const size_t dot = mk.find_first_of(".)");
        if (dot == std::string::npos) continue;
        size_t d = dot;
        while (d > 0 && mk[d - 1] >= '0' && mk[d - 1] <= '9') d--;
        char buf[24];
        snprintf(buf, sizeof buf, "%d.", num++);
        if (mk.substr(d, dot + 1 - d) == buf) continue;
        text_setcur(t, ls + int64_t(d));
        text_insbytes(t, buf, int64_t(strlen(buf)));
        text_setcur(t, ls + int64_t(d) + int64_t(strlen(buf)));
        text_delete(t, int64_t(dot + 1 - d));
    }
    // Back to the cursor's line, after its markers.
    if (const LINEREC* x = md_line_attrs(t, n)) text_setcur(t, int64_t(x->start) + md_content_offset(x));
    caret_sync(v);
    view_lock_redraw(v, VLR_END);
    return 1;
}

void md_convert_breaks(HVIEW v, int64_t from, int64_t to, uint32_t flags) {
    if (!v || !v->text) return;
    HTEXT t = v->text;
    const bool tomd = flags & 1, heads = flags & 2;
    const bool hadsel = sel_nonempty(v);
    const int64_t caretline = line_of(t, text_getcur(t));
    int64_t ls = text_bol(t, from);
    while (ls >= 0 && ls < to && ls < text_len(t)) {
        int64_t le = text_eolpos(t, ls);
        if (le < ls) le = text_len(t);
        const std::string line = text_range_string(t, ls, le);
        const bool two = line.size() >= 2 && line.compare(line.size() - 2, 2, "  ") == 0;
        const LINEREC* r = tomd ? md_line_attrs(t, line_of(t, ls)) : nullptr;
        if (!tomd || md_line_is_structural(r)) {
            if (two) {
                text_setcur(t, le - 2);
                text_delete(t, 2);
                to -= 2;
            }
        } else if (!two && !line.empty() && line.back() != '>') {
            insert_at(t, le, "  ");
            to += 2;
        }
        if (heads) {
            size_t k = 0;
            const char mark = tomd ? '.' : '#';
            while (k < line.size() && k < 7 && line[k] == mark) k++;
            if (k >= 1 && k <= 6) {
                if (!tomd && k < line.size() && line[k] == ' ') {
                    text_setcur(t, ls);
                    text_delete(t, int64_t(k + 1));
                    insert_at(t, ls, std::string(k, '.'));
                    to -= 1;
                } else if (tomd) {
                    text_setcur(t, ls);
                    text_delete(t, int64_t(k));
                    std::string h(k, '#');
                    if (k >= line.size() || line[k] != ' ') {
                        h += ' ';
                        to += 1;
                    }
                    insert_at(t, ls, h);
                }
            }
        }
        const int64_t next = text_nextlinelog(t, ls);
        if (next < 0 || next <= ls) break;
        ls = next;
    }
    if (hadsel) {
        sel_set_range(v, to, from);
    } else {
        text_setcur(t, std::max<int64_t>(0, text_lineoffset(t, caretline)));
        caret_sync(v);
    }
}

int md_typed_text(HVIEW v, const char* str) {
    if (!v || !v->text || !str) return 0;
    HTEXT t = v->text;
    if (t->dockind != kMarkdown && t->dockind != kJText) return 0;
    const int64_t c = text_getcur(t);
    const int64_t ls = text_bol(t, c);
    const std::string before = text_range_string(t, ls, c);
    const std::string s = str;
    auto put = [&](const std::string& w) {
        text_insbytes(t, w.data(), int64_t(w.size()));
        text_setcur(t, c + int64_t(w.size()));
        caret_sync(v);
        return 1;
    };
    const bool numbered = ls == c && (s == "\x82\x50\x81\x44" || s == "\x82\x50\x81\x42");
    if (t->dockind == kJText) return numbered ? put("1.") : 0;
    if (!s.empty() && s.size() % 2 == 0) {
        bool sharps = true;
        for (size_t i = 0; i < s.size(); i += 2) sharps = sharps && s.compare(i, 2, "\x81\x94") == 0;
        if (sharps && before.find_first_not_of('#') == std::string::npos) {
            std::string w(s.size() / 2, '#');
            const std::string after = text_range_string(t, c, std::min(text_len(t), c + 1));
            if (extended(t) && after != " ") w += ' ';
            return put(w);
        }
    }
    if (ls == c) {
        if (s == "\x81\x45") return put("* ");
        if (numbered) {
            put("1. ");
            md_renumber_list(v, 0);
            return 1;
        }
        if (extended(t) && s == "\x81\x46") return put(": ");
    }
    if (s == "\x81\x65") return put("`");
    return 0;
}

// ---- Tables ----

std::string md_table_items(HTEXT t) {
    // 列数, 列, 行数, 行; 配置 with 標準, 左寄せ, 中央揃え, 右揃え; 1桁目を見出し.
    std::string s = "TABLEX\t\x97\xF1\x90\x94\tint;str=1,2,3,4,5,6,7,8,9\t\x97\xF1\n"
                    "TABLEY\t\x8D\x73\x90\x94\tint;str=1,2,3,4,5,6,7,8,9\t\x8D\x73\n";
    if (t && t->dockind == kMarkdown) {
        s += "ALIGN\t\x94\x7A\x92\x75\tchoice;str=0:\x95\x57\x8F\x80,1:\x8D\xB6\x8A\xF1\x82\xB9,2:\x92\x86\x89\x9B\x91\xB5\x82\xA6,3:\x89\x45\x91\xB5\x82\xA6\n";
        if (extended(t)) s += "CLM1\t\x31\x8C\x85\x96\xDA\x82\xF0\x8C\xA9\x8F\x6F\x82\xB5\tcheck\n";
    }
    return s;
}

int md_insert_table(HVIEW v) {
    if (!v || !v->text) return 0;
    HTEXT t = v->text;
    HTEXT cfg = prog_system_cfg(kTableCfg);
    if (!cfg) return 0;
    if (!rec_hasfield(cfg, kTableX, REC_IDKEY | REC_BODY)) rec_setint(cfg, kTableX, 6);
    if (!rec_hasfield(cfg, kTableY, REC_IDKEY | REC_BODY)) rec_setint(cfg, kTableY, 5);
    // 表の挿入
    const int ok = prop_dialog(cfg, "\x95\x5C\x82\xCC\x91\x7D\x93\xFC", md_table_items(t).c_str(), nullptr);
    const int32_t cols = rec_getint(cfg, kTableX), rows = rec_getint(cfg, kTableY);
    const int32_t align = rec_getint(cfg, kAlign);
    const bool head = rec_getint(cfg, kHeadColumn) != 0;
    ol_cfg_done(cfg);
    if (!ok) return 0;
    return md_table_write(v, cols, rows, align, head);
}

int md_table_write(HVIEW v, int32_t cols, int32_t rows, int32_t align, bool head) {
    if (!v || !v->text || cols <= 0 || rows <= 0) return 0;
    HTEXT t = v->text;
    cols = std::min<int32_t>(cols, 999);
    rows = std::min<int32_t>(rows, 999);
    const std::string nl = nl_of(t);
    const int64_t at = text_lineoffset(t, text_linenum(t, text_getcur(t)));
    std::string table;
    if (t->dockind == kMarkdown) {
        static const char* const rules[] = {"----", ":---", ":--:", "---:"};
        const char* rule = rules[align >= 0 && align <= 3 ? align : 0];
        for (int32_t y = 0; y < rows + 2; ++y) {
            for (int32_t x = 0; x < cols; ++x) {
                if (y == 1) table += std::string(x == 0 && head && extended(t) ? "*" : "") + rule;
                table += "|";
            }
            table += nl;
        }
        table += nl;  // an empty line keeps the next line out of the table
    } else {
        for (int32_t y = 0; y < rows; ++y) table += "\x81\x40" + std::string(size_t(cols - 1), '\t') + nl;  // 　
        table += nl;  // an empty line follows the table
    }
    insert_at(t, at, table);
    text_setcur(t, at);
    caret_sync(v);
    vcmd_send(v, kAfterInsert);
    return 1;
}
