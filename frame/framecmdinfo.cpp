#include "frame/framecmdinfo.h"

#include <sys/stat.h>
#include <fcntl.h>

#include <cstdio>
#include <ctime>
#include <string>

#include "base/code.h"
#include "base/id.h"
#include "edit/clip.h"
#include "edit/vcmd.h"
#include "frame/apptarget.h"
#include "frame/framejump.h"
#include "frame/textcode.h"
#include "view/imeroads.h"
#include "markup/tagrec.h"
#include "markup/textstyle.h"
#include "settings/cfgres.h"
#include "text/load.h"
#include "text/textline.h"
#include "text/text.h"
#include "text/tobj.h"
#include "ui/dlg.h"
#include "ui/menu.h"
#include "ui/statmsg.h"
#include "view/dizaro.h"
#include "view/displine.h"

namespace {

std::string u8(const char* s) { return cfg_u8(s); }

std::string fmt(const char* f, unsigned long long a, unsigned long long b = 0) {
    char buf[96];
    std::snprintf(buf, sizeof buf, f, a, b);
    return buf;
}

std::string grouped(unsigned long long n) {
    std::string d = std::to_string(n), out;
    for (size_t i = 0; i < d.size(); i++) {
        if (i && (d.size() - i) % 3 == 0) out += ',';
        out += d[i];
    }
    return out;
}

std::string local_time(time_t t) {
    struct tm tm {};
    localtime_r(&t, &tm);
    char b[32];
    std::snprintf(b, sizeof b, "%04d/%02d/%02d %02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
                  tm.tm_min, tm.tm_sec);
    return b;
}

std::string code_name(uint32_t code) {
    switch (code) {
    case 0: case 899767: return u8("シフトJIS");
    case 27729: return "Unicode";
    case 27942: return "UTF-8";
    case 261159: return u8("欧文");
    case 998246: return u8("Unicode(BOMなし)");
    case 1005914: return u8("UTF-8(BOM付き)");
    case 35936861: return "Unicode(big endian)";
    case 1166098236: return "SJIS-EX";
    default: {
        char b[16] = {};
        id_name(code, b);
        std::string s = b;
        for (char& c : s)
            if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
        return s;
    }
    }
}

std::string kind_name(HTEXT t) {
    switch (t->dockind) {
    case 0: {
        std::string s = u8("テキスト");
        const uint32_t n = t->style ? t->style->notation : 0;
        if (n == NOTATION_BRACKET) s += u8("（青空文庫）");
        else if (n == NOTATION_JIS) s += u8("（JIS）");
        else if (n == NOTATION_KAKUYOMU) s += u8("（カクヨム記法）");
        return s;
    }
    case 1: return "HTML";
    case 3: return u8("バイナリ");
    case 4: return u8("画像");
    case 5: return "TeX";
    case 6: return "BIB";
    case 9: return "PDF";
    case 10: return "ZIP";
    case 11: return "EPUB";
    case 13: return u8("Cプログラム");
    case 14: return u8("マークダウン");
    case 15: return "CSS";
    case 16: return u8("シナリオ");
    case 20: return u8("C#プログラム");
    case 21: return u8("Jテキスト");
    default: return u8("その他");
    }
}

std::string folder_of(const std::string& p) {
    size_t s = p.find_last_of('/');
    return s == std::string::npos ? std::string() : p.substr(0, s + 1);
}

std::string ext_of(const std::string& p) {
    size_t s = p.find_last_of("/."), d = p.find_last_of('.');
    return d != std::string::npos && s == d ? p.substr(d) : std::string();
}

const char kButtons[] =
    "CHARLF\t文字コード・改行コード(&C)\t文字コード、改行コードの変更ダイアログを表示します\n"
    "COPYFN\tファイル名のコピー(&F)\tファイル名をクリップボードにコピーします\n"
    "COUNT\t文字数カウント(&U)\t文字数カウントを起動します\n"
    "DIR\tフォルダを開く(&O)\tテキストのフォルダをエクスプローラで開きます\n"
    "ARC\t暗号化(&A)\n"
    "QKIME\tQKime(&I)\n";

const char kImeMenu[] =
    "CLEAR\t解析キャッシュのクリア(&C)\n--\nDUMP\t一時辞書の表示(&D)\nDIC\t一時辞書の更新(&I)\n--\n"
    "HIST\t変換履歴の編集(&H)\n--\nANATAG\t文節の解析(&A)\n";

}  // namespace

std::string frame_info_lines(HVIEW v) {
    std::string s;
    HTEXT t = v ? v->text : nullptr;
    if (!t) return s;
    const std::string path = t->filename ? t->filename : "";
    struct stat st {};
    const bool exists = !path.empty() && t->hasname && ::stat(path.c_str(), &st) == 0;
    if (!path.empty() && t->hasname) {
        s += u8("ファイル名\t") + path + "\n";
        if (exists) {
            time_t born = st.st_mtime;
            struct statx sx {};
            if (::statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME, &sx) == 0 && (sx.stx_mask & STATX_BTIME))
                born = time_t(sx.stx_btime.tv_sec);
            s += u8("更新日時\t") + local_time(st.st_mtime) + "\n";
            s += u8("作成日時\t") + local_time(born) + "\n";
        } else {
            s += u8(" \t(ファイルが存在しません)\n");
        }
    } else if (!path.empty() || t->untitled) {
        s += u8("ファイル名\t") + folder_of(path) + fmt(u8("無題%llu").c_str(), (unsigned long long)std::max(0, t->untitled)) +
             ext_of(path) + "\n";
    }
    s += u8("文字コード\t") + code_name(t->code) + "\n";
    s += u8("改行コード\t") + (t->newline == 1 ? "CR" : t->newline == 2 ? "LF" : "CR+LF") + "\n";
    if (exists) {
        const unsigned long long size = (unsigned long long)st.st_size;
        s += u8("ファイルサイズ\t");
        if (size >= (1ull << 32)) {
            s += fmt("%lluGB ", size >> 30) + fmt("(%lluMB) ", size >> 20) +
                 fmt(u8("(0x%llX%08llXバイト)\n").c_str(), size >> 32, size & 0xFFFFFFFFull);
        } else {
            s += grouped(size) + fmt(u8(" (%lluバイト)\n").c_str(), size);
        }
        s += u8("部分読み込み\t");
        if (const PARTWIN* w = t->partwin) {
            const unsigned long long a = w->offset, len = (unsigned long long)text_len(t), e = a + w->len;
            s += a == 0 ? u8("先頭～") : fmt(u8("%lluMB～").c_str(), a >> 20);
            s += e >= size ? u8("末尾") : fmt("%lluMB", e >> 20);
            s += fmt(u8(" (%lluバイト)\n").c_str(), len);
        } else {
            s += u8("なし (ファイル内容のすべてが読み込まれています)\n");
        }
    }
    const unsigned long long len = (unsigned long long)std::max<int64_t>(0, text_len(t));
    s += u8("文書サイズ\t") + grouped(len) + fmt(u8(" (%lluバイト)\n").c_str(), len);
    s += u8("段落数\t") + std::to_string(text_linenum(t, text_len(t))) + "\n";
    view_line_of_pos(v, text_len(t));
    s += u8("行数\t") + std::to_string(view_line_total(v)) + "\n";
    s += u8("暗号化\t") + (t->password && *t->password ? u8("する") : u8("しない")) + "\n";
    s += u8("ファイルタイプ\t") + kind_name(t) + "\n";
    return s;
}

int64_t frame_info_dialog(HVIEW v) {
    if (!v || !v->text) return -1;
    HTEXT t = v->text;
    FCLISTDLG d;
    d.title = u8("プロパティ");
    d.help = "hed:info";
    d.buttons = u8(kButtons);
    d.lines = frame_info_lines(v);
    d.ident = FCMD_INFO;
    d.width = 48;
    const int64_t r = framecmd_list_dialog(&d);
    if (!vcmd_view_lives(v, v->hwnd)) return r;
    const std::string path = t->filename ? t->filename : "";
    switch (uint32_t(r)) {
    case 438: frame_newline_dialog(t); break;
    case 150390: frame_code_dialog(t, 1); break;
    default:
        if (uint32_t(r) == id_pack("CHARLF")) {
            frame_code_newline_dialog(t);
        } else if (uint32_t(r) == id_pack("COPYFN")) {
            if (HTEXT p = text_newstr(path.c_str())) {
                clip_copy_text(p);
                text_free(p);
            }
        } else if (uint32_t(r) == id_pack("COUNT")) {
            vcmd_send_event(v, 5651084, 5766428);
        } else if (uint32_t(r) == id_pack("DIR")) {
            if (!path.empty()) app_shell_open(folder_of(path).c_str());
        } else if (uint32_t(r) == id_pack("ARC")) {
            tobj_command(t, 3209026468u);
        } else if (uint32_t(r) == id_pack("QKIME")) {
            const std::string menu = u8(kImeMenu);
            const uint32_t c = menu_popup_simple(menu.c_str());
            if (c == id_pack("HIST")) app_open_file("qkcfg://idQKIME.hst", nullptr);
            else if (c == id_pack("ANATAG")) text_road(ime_roads.dump_para, v);
        }
        break;
    }
    return r;
}
