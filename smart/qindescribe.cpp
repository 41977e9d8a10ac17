// Descriptions of symbol candidates and jumps to their definitions.
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/id.h"
#include "frame/app.h"
#include "frame/appcmd.h"
#include "frame/frameopen.h"
#include "frame/hist.h"
#include "host/msg.h"
#include "host/winmsg.h"
#include "host/wnd.h"
#include "smart/ana.h"
#include "smart/qin.h"
#include "smart/qinchoose.h"
#include "smart/qinfile.h"
#include "smart/qinline.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textline.h"
#include "text/textstr.h"
#include "ui/tip.h"
#include "view/dizaro.h"

namespace {

constexpr uint32_t kDeeper = 626621, kOpen = 720770, kTipCmd = 26260;
constexpr uint32_t kJumpLine = 627245209, kJumpAddr = 627244722;
constexpr uint32_t kCentre = 457, kCentreArg = 190475910;
constexpr uint32_t kHistOwner = 43122281;
constexpr uint32_t kFileHistory = 10463312;

std::string cand_file(HTEXT list) {
    const char* f = qin_cand_file(list);
    return f ? std::string(f, std::strcspn(f, "\r\n")) : std::string();
}

int64_t adr_of(const std::string& line) {
    const size_t at = line.find("\t//adr:");
    return at == std::string::npos ? 0 : std::strtoll(line.c_str() + at + 7, nullptr, 10);
}

HVIEW list_view_of(HWND popup) {
    HWND l = popup && IsWindow(popup) ? GetDlgItem(popup, int(QIN_LIST_ID)) : nullptr;
    return l ? l->view : nullptr;
}

// The view's result record gets the file and the place.
void fill_record(HVIEW v, const std::string& file, int64_t adr) {
    HTEXT rec = v->resultrec;
    if (!rec) return;
    std::free(rec->filename);
    rec->filename = strdup(file.c_str());
    rec->markstart = uint64_t(adr);
}

void add(HTEXT t, const std::string& s) { text_addbytes(t, s.data(), int64_t(s.size())); }

// The name with the part before its "(" marked (backquotes or the wide braces).
std::string marked_name(const std::string& name, bool md) {
    const size_t p = name.find('(');
    if (p == std::string::npos) return name;
    const std::string head = name.substr(0, p), rest = name.substr(p);
    return md ? "`" + head + "`" + rest : "\x81\x6F" + head + "\x81\x70" + rest;
}

bool symbol_kind(uint32_t k) {
    static const char* names[] = {"define", "enum", "struct", "class", "func", "var", "lvar"};
    for (const char* n : names)
        if (k == id_pack(n)) return true;
    return k == 795067686 || k == 938490 || k == 20463051 || k == 250570443 || k == 32851194;
}

std::string kind_name(uint32_t k) {
    if (k == id_pack("define")) return "#define";
    char buf[16];
    return id_name(k, buf);
}

// The members of a structure: its block in the analysis of the candidate's file.
void put_members(HTEXT out, const std::string& file, const std::string& tags) {
    const char* a2 = std::strstr(tags.c_str(), "adr2:");
    if (!a2 || file.empty()) return;
    HTEXT doc = text_newdoc();
    if (!doc) return;
    doc->filename = strdup(file.c_str());
    HTEXT ana = ana_analyse_file(doc, ANA_SYMBOLS);
    text_free(doc);
    if (!ana) return;
    const int64_t at = std::strtoll(a2 + 5, nullptr, 10);
    const std::string all = text_string(ana);
    text_free(ana);
    if (at < 0 || at >= int64_t(all.size())) return;
    size_t p = all.find('\n', size_t(at));
    while (p != std::string::npos && p + 1 < all.size()) {
        size_t e = all.find('\n', p + 1);
        std::string line = all.substr(p + 1, (e == std::string::npos ? all.size() : e) - p - 1);
        p = e;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '.') break;
        const std::string f1 = qin_line_field(line, 1), f2 = qin_line_field(line, 2);
        add(out, "`" + f1 + "`  " + f2 + " ");
        const size_t c = line.find("\t//");
        if (c != std::string::npos) qin_put_remarks(out, line.c_str() + c + 1, line.c_str() + line.size(), 0);
        text_addnl(out);
    }
}

}  // namespace

int64_t qin_put_remarks(HTEXT text, const char* p, const char* end, uint32_t flags) {
    if (!text || !p || !end || p >= end) return 0;
    const int64_t start = text_len(text);
    text_gotoend(text);
    const std::string comment(p, end);
    uint32_t kind = 0;
    const char* rem = qin_parse_directives(comment.c_str(), &kind, text);
    text_gotoend(text);
    if (kind) {
        const char* label = nullptr;
        switch (kind) {
        case 261840: label = "`\x89\x89\x8E\x5A\x8E\x71`"; break;                          // 演算子
        case 770380: label = "`\x83\x76\x83\x8D\x83\x70\x83\x65\x83\x42`"; break;          // プロパティ
        case 9431516: label = "`\x83\x43\x83\x78\x83\x93\x83\x67`"; break;                 // イベント
        case 10504516: label = "`\x83\x74\x83\x42\x81\x5B\x83\x8B\x83\x68`"; break;        // フィールド
        case 211866917: label = "`\x83\x52\x83\x93\x83\x58\x83\x67\x83\x89\x83\x4E\x83\x5E\x81\x5B`"; break;  // コンストラクター
        case 795402060: label = "`\x8A\x67\x92\xA3\x83\x81\x83\x5C\x83\x62\x83\x68`"; break;  // 拡張メソッド
        case 795402400: label = "`\x83\x81\x83\x5C\x83\x62\x83\x68`"; break;                // メソッド
        default: break;
        }
        char buf[16];
        add(text, label ? label : id_name(kind, buf));
        text_addnl(text);
    }
    int written = 0;
    if (rem) {
        const std::string rest(rem);
        size_t at = 0;
        while (at <= rest.size()) {
            size_t cr = rest.find('\r', at);
            while (cr != std::string::npos && cr + 1 < rest.size() && rest[cr + 1] == '\n') cr = rest.find('\r', cr + 2);
            std::string piece = rest.substr(at, cr == std::string::npos ? std::string::npos : cr - at);
            if (!piece.empty() && piece[0] == ' ') piece.erase(0, 1);
            if ((flags & 0x1) && !(flags & 0x2)) add(text, "q:rem\t");
            add(text, piece);
            if (flags & 0x1) text_addnl(text);
            else add(text, " ");
            written++;
            if (cr == std::string::npos) break;
            at = cr + 1;
        }
    }
    if ((flags & 0x2) && !written && text_len(text) > start) {
        text_setcur(text, start);
        text_delete(text, text_len(text) - start);
    }
    return text_len(text) - start;
}

void qin_put_source_link(HTEXT text, HTEXT list, const char* comment, int markdown) {
    if (!text || !list) return;
    const std::string file = cand_file(list);
    if (file.empty()) return;
    const int64_t adr = comment && std::strncmp(comment, "\t//adr:", 7) == 0 ? std::strtoll(comment + 7, nullptr, 10) : 0;
    const size_t slash = file.find_last_of('/');
    const std::string base = slash == std::string::npos ? file : file.substr(slash + 1);
    const std::string a = "(a" + std::to_string(adr) + ")";
    if (markdown) add(text, " [" + base + "](\x1F\"" + file + "\"" + a + "\x1E)");
    else add(text, "\x81\x62 " + base + "\x81\x73`" + file + a + "\x81\x74");
}

int qin_open_at(const char* file, int64_t value, uint32_t flags) {
    if (!file || !*file) return 0;
    hist_add_by_id(kFileHistory, file);
    const uint32_t jump = (flags & 0x100) ? kJumpLine : kJumpAddr;
    if (flags & 0x2) {
        // The path comes from candidate data: one quoted file word, so that it cannot add
        // switches to the line.
        std::string word;
        if (!app_cmd_file_word(file, &word)) return 0;
        char name[16];
        const std::string line = word + " -" + id_name(jump, name) + "(" + std::to_string(value) + ") -center";
        return app_run_cmdline(line.c_str()) ? 1 : 0;
    }
    if (flags & 0x1) {
        if (HWND pane = qin_work_pane_for_file(file)) {
            PostMessage(pane, WM_DOCOMMAND, jump, value);
            PostMessage(pane, WM_DOCOMMAND, kCentre, kCentreArg);
            return 1;
        }
    }
    HWND frame = frame_open_text(file, 0, nullptr, nullptr);
    if (!frame) return 0;
    PostMessage(frame, WM_DOCOMMAND, jump, value);
    PostMessage(frame, WM_DOCOMMAND, kCentre, kCentreArg);
    return 1;
}

int qin_jump_to_candidate(const char* file, int slot, int open) {
    HVIEW lv = list_view_of(slot ? qin_pop.outer : qin_pop.popup);
    if (!lv || !lv->text) return 0;
    const std::string line = qin_current_line(lv->text);
    const std::string tags = qin_line_field(line, 1);
    if (tags.find("para:") != std::string::npos)
        return qin_open_at(file, qin_tag_int(line.c_str(), id_pack("para")), open ? 259 : 257);
    if (tags.find("adr:") != std::string::npos)
        return qin_open_at(file, qin_tag_int(line.c_str(), id_pack("adr")), open ? 3 : 1);
    return 0;
}

int qin_describe(HTEXT list, uint32_t kind, uint32_t cmd, HVIEW view) {
    if (!list) return 0;
    const std::string line = qin_current_line(list);
    const bool jump = cmd == kDeeper || cmd == kOpen;
    if (kind == id_pack("head")) {
        if (!view) return 0;
        fill_record(view, cand_file(list), qin_tag_int(line.c_str(), id_pack("adr")));
        return kDeeper;
    }
    if (!symbol_kind(kind)) return 0;
    if (jump && (view || qin_pop.outer)) {
        HVIEW lv = view ? view : list_view_of(qin_pop.outer);
        HTEXT lt = lv && lv->text ? lv->text : list;
        const std::string here = qin_current_line(lt);
        const std::string file = cand_file(lt);
        const int64_t adr = adr_of(here);
        if (!view) qin_open_at(file.c_str(), adr, cmd == kOpen ? 2 : 0);
        else if (view->ownerkind == kHistOwner) qin_open_at(file.c_str(), adr, cmd == kOpen ? 3 : 0);
        else fill_record(view, file, adr);
        return kDeeper;
    }
    const std::string file = cand_file(list);
    const bool md = file.size() > 4 && file.compare(file.size() - 4, 4, ".api") == 0;
    HTEXT out = text_newdoc();
    if (!out) return 0;
    const std::string f2 = qin_line_field(line, 2), f3 = qin_line_field(line, 3), f4 = qin_line_field(line, 4);
    const size_t c = line.find('\t');
    const size_t cpos = c == std::string::npos ? std::string::npos : line.find("\t//", c + 1);
    const char* comment = cpos == std::string::npos ? nullptr : line.c_str() + cpos;
    const bool callable = kind == id_pack("func") || kind == 20463051 || kind == 250570443 ||
                          (kind == id_pack("class") && !f4.empty() && f4[0] == '(');
    if (callable) add(out, (md ? "## " : "..") + f3 + " " + marked_name(f2, md) + f4 + "\r");
    else if (md) add(out, "## " + kind_name(kind) + "\r`" + f2 + "`\r" + f3);
    else add(out, ".." + kind_name(kind) + " \x81\x6F" + f2 + "\x81\x70 " + f3 + "\r");
    qin_put_source_link(out, list, comment, md);
    add(out, "\r\n");
    if (comment) qin_put_remarks(out, comment + 1, line.c_str() + line.size(), 3);
    if (text_len(out) > 0) {
        text_setcur(out, text_len(out) - 1);
        text_delete(out, 1);
    }
    text_gotoend(out);
    text_addnl(out);
    if (kind == id_pack("struct")) put_members(out, file, qin_line_field(line, 1));
    if (cmd == kTipCmd) {
        char name[16];
        tip_printf("-%s -tagnul %s", id_name(md ? 472 : 17736644, name), text_string(out).c_str());
    } else {
        if (!qin_pop.outer) {
            qin_pop.outer = qin_pop.popup;
            qin_pop.popup = nullptr;
        }
        qin_show_popup(out, QSP_KEEPROW | QSP_DESCRIBE | (md ? QSP_MARKDOWN : 0));
    }
    text_free(out);
    return 1;
}
