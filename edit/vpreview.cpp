#include "edit/vpreview.h"

#include <algorithm>
#include <string>

#include "base/codeconv.h"
#include "text/textconv.h"
#include "text/codedetect.h"
#include "text/fileutil.h"
#include "text/winfile.h"
#include "edit/vcmddo.h"
#include "edit/viewinfo.h"
#include "markup/htmlroads.h"
#include "markup/synlink.h"
#include "markup/textstyle.h"
#include "settings/cfgres.h"
#include "text/linetab.h"
#include "text/load.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/tobj.h"
#include "text/tobjprot.h"
#include "ui/menudef.h"
#include "view/dizaro.h"
#include "view/displine.h"
#include "view/viewkind.h"

namespace {

enum : uint32_t {
    kImageDisplay = 15724625,
    kDropMarks = 940261,
    kReload = 10665476,
    kFilePath = 2249708765u,
    kLinkSection = 5673252,
    // The ZIP object's entry list, and the query that extracts its selected entry.
    kZipList = 5526,
    kZipExtract = 579352,
};

enum : int { kBinary = 3, kImage = 4, kPdf = 9, kZip = 10, kEpub = 11, kBackup = 12 };

// A note line in the internal code.
void add_note(HTEXT t, const char* utf8) { text_addtext(t, cfg_u8(utf8).c_str()); }

// The file's size, -1 when it cannot be opened.
int64_t file_size(const void* path) {
    HANDLE h = file_open(path, GENERIC_READ, FILE_SHARE_READ, nullptr);
    if (h == INVALID_HANDLE_VALUE) return -1;
    int64_t n = file_seek_end64(h);
    file_close(h);
    return n;
}

void add_entries(HTEXT t, HTEXT zip) {
    // The list belongs to the archive: no reference is taken or released here.
    if (HTEXT list = zip ? tobj_gettext(zip, kZipList) : nullptr) text_addtext(t, list);
}

// The first bytes of a text file, converted to the internal code; the partial last line of a
// cut read gives way to the cut note.
void add_text_file(HVIEW v, HTEXT t, const void* path) {
    HANDLE h = file_open(path, GENERIC_READ, FILE_SHARE_READ, nullptr);
    if (h == INVALID_HANDLE_VALUE) return;
    int64_t size = file_seek_end64(h);
    file_rewind(h);
    std::string buf(size_t(std::clamp<int64_t>(size, 0, PREVIEW_TEXT_MAX)), '\0');
    uint32_t got = buf.empty() ? 0 : file_read(h, buf.data(), uint32_t(buf.size()));
    file_close(h);
    buf.resize(got);
    HTEXT work = text_new();
    if (!work) return;
    text_addbytes(work, buf.data(), int64_t(buf.size()));
    code_textdecode(work, code_detect(work));
    std::string s(text_cstr(work) ? text_cstr(work) : "", size_t(text_len(work)));
    text_free(work);
    if (size > int64_t(got)) {
        size_t nl = s.rfind('\n');
        s.resize(nl == std::string::npos ? 0 : nl + 1);
        s += cfg_u8("(以降省略)\n");
    }
    text_addbytes(t, s.data(), int64_t(s.size()));
    text_rewind(t);
    if (tobj_headerver(t)) t->textheader = 1;
    if (t->newline == 1) v->vi.w[VIW_LAYOUT] &= ~4u;
    vcmd_do0(v, kReload);
}

}  // namespace

void vcmd_file_preview(HVIEW v, const void* path) {
    if (!v || !v->text || !path) return;
    HTEXT t = v->text;
    layout_drop_lines(v, 1);
    view_set_info(v, kImageDisplay, 0);
    vcmd_do0(v, kDropMarks);
    text_empty(t, 0);
    text_droplinetab(t);
    t->textheader = 0;
    tobj_setstr(t, kFilePath, path);
    style_reapply(t);
    switch (view_text_kind(t)) {
    case kBinary: add_note(t, ".（バイナリファイル）\n"); break;
    case kImage: {
        int64_t n = file_size(path);
        if (n >= 0 && n < PREVIEW_IMAGE_MAX && text_loadfile(t, path, 0x200)) {
            view_set_info(v, kImageDisplay, 1);
        } else {
            add_note(t, ".（イメージファイル）\n");
        }
        break;
    }
    case kPdf: add_note(t, ".（Pdfファイル）\n"); break;
    case kZip:
    case kEpub:
    case kBackup: {
        int kind = view_text_kind(t);
        add_note(t, kind == kZip ? ".（Zipファイル）\n" : kind == kEpub ? ".（Epubファイル）\n" : ".（パーフェクトバックアップファイル）\n");
        HTEXT zip = kind == kBackup ? text_road_or(nullptr, text_roads.zip_open_backup, path)
                                     : text_road_or(nullptr, html_roads.zip_open_file, path);
        add_entries(t, zip);
        if (zip && kind == kEpub && text_road_or(0, html_roads.epub_open_first, zip)) {
            if (HTEXT body = text_new()) {
                tobj_query(zip, kZipExtract, reinterpret_cast<intptr_t>(body));
                add_note(t, ".（本文）\n");
                text_gotoend(t);
                text_addtext(t, body);
                text_free(body);
            }
        }
        if (zip) text_free(zip);
        break;
    }
    default: add_text_file(v, t, path); break;
    }
    text_rewind(t);
    text_linetabinit(t);
}

void vcmd_link_menu_lines(HTEXT menu, HVIEW v, int own) {
    if (!menu || !v || !v->text) return;
    int64_t len = 0;
    uint32_t kind = 0;
    int64_t phys = text_physpos(v->text, text_getcur(v->text));
    if (!syn_find_link(v->text, phys, &len, &kind, 0)) return;
    HTEXT lines = own ? text_newstr(cfg_u8("COPYW\tURLのコピー(&C)\nOPENIE\tブラウザで開く(&R)\n").c_str()) : menu_get_std(kLinkSection);
    if (!lines) return;
    // Inserted in front in reverse order: the lines, then the separator, then the menu.
    text_rewind(menu);
    text_instext(menu, "--\n");
    text_rewind(menu);
    text_instext(menu, lines);
    text_rewind(menu);
    text_free(lines);
}

