#include "frame/frameload.h"

#include <cstdlib>
#include <cstring>
#include <string>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "base/code.h"
#include "markup/htmlroads.h"
#include "base/codeconv.h"
#include "text/textconv.h"
#include "text/codedetect.h"
#include "text/fileutil.h"
#include "text/path.h"
#include "text/winfile.h"
#include "text/str.h"
#include "edit/caret.h"
#include "edit/vload.h"
#include "edit/vsave.h"
#include "frame/help.h"
#include "frame/textcode.h"
#include "host/modal.h"
#include "markup/textstyle.h"
#include "text/services.h"
#include "view/pdfroads.h"
#include "settings/cfg.h"
#include "settings/cfgsys.h"
#include "settings/prefs.h"
#include "text/bk.h"
#include "text/linetab.h"
#include "text/load.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/tobj.h"
#include "text/tobjprop.h"
#include "text/tobjprot.h"
#include "text/textstr.h"
#include "ui/bkhist.h"
#include "ui/msgbox.h"
#include "ui/tip.h"
#include "view/dizaro.h"
#include "view/view.h"
#include "view/viewapply.h"
#include "view/viewnotify.h"

namespace {

constexpr uint64_t MB = 1048576;
constexpr uint32_t SAMPLE = 32768;
constexpr uint32_t LOADER_FLAGS = TL_MSGBOX | TL_HEADER | TL_MAYBEMISSING | TL_TRACKTIME;  // 0x4190
constexpr uint32_t SETTING_OPENMODE = 395084957, SETTING_CODE = 399;
constexpr uint32_t OPENF_CHECKBROKEN = 0x1000;  // bit of 25947726
constexpr uint32_t TPV_READ = 846328;           // text property: views of the text are read-only

// テキストファイルが壊れています。開きますか？\n%cs
const char kBroken[] =
    "\x83" "e\x83L\x83X\x83g\x83t\x83@\x83" "C\x83\x8B\x82\xAA\x89\xF3\x82\xEA\x82\xC4\x82\xA2\x82\xDC\x82\xB7\x81"
    "B\x8AJ\x82\xAB\x82\xDC\x82\xB7\x82\xA9\x81H\n%cs";
// 一般PDF、閲覧モード
const char kForeignPdf[] = "\x88\xEA\x94\xCAPDF\x81" "A\x89{\x97\x97\x83\x82\x81[\x83h";

// The content of a new text, which is released.
std::string taken(HTEXT t) {
    std::string s;
    if (t) s.assign(text_cstr(t), size_t(text_len(t)));
    text_free(t);
    return s;
}

// The 7-bit and cfg rules name codes the preference may not replace a recorded code with.
bool keeps_recorded(uint32_t code) {
    return code == 0 || code == CODE_UNI || code == CODE_UNIB || code == CODE_UNIBE || code == CODE_UTFB;
}

// A ".cfg" file of the configuration folder is in the internal code when nothing else shows.
bool is_config_file(HTEXT t) {
    const char* name = t->filename;
    if (!name || !path_ext_is(name, ".cfg")) return false;
    std::string folder = taken(cfg_folder_current());
    size_t n = strlen(name);
    return !folder.empty() && folder.size() < n && str_nicmp(folder.c_str(), name, folder.size()) == 0;
}

uint32_t preferred_code(HTEXT t, int code) {
    if (code != -1) return uint32_t(code);
    switch (t->typeopt) {
    case 1: return CODE_EUC;
    case 2: return CODE_SJIS;
    case 3: return CODE_UTF;
    default: return uint32_t(cfg_sys_int(SETTING_CODE));
    }
}

bool header_format(HTEXT t) { return t->textheader || t->formatmode == 1; }

constexpr int64_t DECODE_AS_READ_FROM = 8 * MB;  // files this large are decoded as they are read
constexpr uint32_t PROBE = 1 << 20;               // the first bytes that show the code

// The size of the file, -1 when it is none.
int64_t file_bytes(const void* path) {
    FINDDATA fd{};
    if (!file_stat(path, &fd) || (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) return -1;
    return int64_t(fd.nFileSizeHigh) << 32 | fd.nFileSizeLow;
}

// The code of a file that its first bytes show beyond doubt, for reading it decoded: the
// detection over them ends with it whatever bytes follow (bytes of Shift-JIS, of no UTF-8, of
// UTF-8, an ISO-2022-JP escape). 0 for a header text (whose header names its code), or a code
// the first bytes leave open or that needs no decoding.
uint32_t code_shown_at_once(const void* path) {
    HTEXT head = text_new();
    uint32_t code = head && text_readhead(head, path, PROBE) == 1 && !tobj_headerver(head) ? code_detect(head) : 0;
    // Without a mark, UTF-16 is told by a NUL anywhere and the length: never at once.
    if (!code_stream_takes(code) || code == CODE_UNIB) code = 0;
    const std::string bytes = code ? text_string(head) : std::string();
    text_free(head);
    std::string many;
    for (int i = 0; i < 101; i++) many += "\xE3\x81\x82";
    for (const std::string& after : {std::string("\x81\x40\xFF"), many, std::string("\x1B$B")}) {
        if (!code) break;
        HTEXT longer = text_newstr("");
        const std::string all = bytes + after;
        if (!longer || text_addbytes(longer, all.data(), int64_t(all.size())) != int64_t(all.size()) ||
            code_detect(longer) != code)
            code = 0;
        text_free(longer);
    }
    return code;
}

// The bytes' code stands for the whole file where the loaded text's kind and settings leave the
// code to the detection, and no NUL could make the whole file read as UTF-16.
bool code_stands(HTEXT t, bool nul) {
    const uint32_t k = t->dockind;
    return !nul && !header_format(t) && !t->eolextra && !t->pdf && k != 3 && k != 4 && (k < 9 || k > 12) &&
           !(cfg_prefs.openf & OPENF_CHECKBROKEN);
}

void remake_newlines(HTEXT t, uint64_t modified);

// Replaces the content by the copy's with the line table rebuilt.
void take_content(HTEXT t, HTEXT copy) {
    bool table = t->linetab != nullptr;
    if (table) text_linetabfree(t);
    text_clear(t);
    text_setcur(t, 0);
    text_instext(t, copy);
    text_setcur(t, 0);
    if (table) text_linetabinit(t);
}

void turn_foreign_pdf(HTEXT t) {
    t->lfmode = 0;
    if (t->pdf) text_road(pdf_roads.detach, t);
    t->dockind = 3;
    tobj_propsetint(t, TP_PROPS, 1);
    tobj_propsetint(t, TPV_READ, 1);
    HTEXT tip = text_newstr(kForeignPdf);
    tip_show(tip);
    text_free(tip);
}

// The manual's own header gives way to this edition's: from the title line to the line of the
// setup marker. The edit stays in the shared manual, and doing it again gives the same text.
void manual_header(HTEXT manual) {
    // .QK Macのヘルプ
    static const char* const kLines[] = {
        ".QK Mac\x82\xCC\x83w\x83\x8B\x83v\n",
        // このヘルプは、QK MacとWindows版のQKの両方で使います。
        "\x82\xB1\x82\xCC\x83w\x83\x8B\x83v\x82\xCD\x81" "AQK Mac\x82\xC6Windows\x94\xC5\x82\xCCQK\x82\xCC\x97\xBC\x95\xFB"
        "\x82\xC5\x8Eg\x82\xA2\x82\xDC\x82\xB7\x81" "B\n",
        // 〔VODur〕の印は、QK Macだけの項目です。
        "\x81kVODur\x81l\x82\xCC\x88\xF3\x82\xCD\x81" "AQK Mac\x82\xBE\x82\xAF\x82\xCC\x8D\x80\x96\xDA\x82\xC5\x82\xB7\x81"
        "B\r",
        // [Alt]キーは[option]キーと読み替えてください。
        "[Alt]\x83L\x81[\x82\xCD[option]\x83L\x81[\x82\xC6\x93\xC7\x82\xDD\x91\xD6\x82\xA6\x82\xC4\x82\xAD\x82\xBE\x82\xB3"
        "\x82\xA2\x81" "B\n",
        // 〔ZE10〕の印は、Windows版だけの項目です。
        "\x81kZE10\x81l\x82\xCC\x88\xF3\x82\xCD\x81" "AWindows\x94\xC5\x82\xBE\x82\xAF\x82\xCC\x8D\x80\x96\xDA\x82\xC5\x82"
        "\xB7\x81" "B\n",
        // ..セットアップ〔VODur〕
        "..\x83Z\x83" "b\x83g\x83" "A\x83" "b\x83v\x81kVODur\x81l\n",
    };
    const char kMarker[] = "\x81q.a.help.setup.vodur2\x81r";  // 〈.a.help.setup.vodur2〉
    std::string s = text_string(manual);
    size_t title = std::string::npos;
    if (s.compare(0, 3, ".QK") == 0) title = 0;
    else if (size_t at = s.find("\n.QK"); at != std::string::npos) title = at + 1;
    if (title == std::string::npos) return;
    size_t marker = s.find(kMarker, title);
    if (marker == std::string::npos) return;
    size_t line = s.rfind('\n', marker);
    line = line == std::string::npos || line < title ? title : line + 1;
    std::string block;
    for (const char* l : kLines) block += l;
    s.replace(title, line - title, block);
    text_setstr(manual, s.c_str());
    text_rewind(manual);
    manual->modified = 0;
}

int load_manual(HTEXT t) {
    HTEXT manual = help_text(HELP_MANUAL);
    if (!manual) return 0;
    manual_header(manual);
    tobj_setstr(t, TP_NAME, "help://vodur.text");
    text_clear(t);
    text_setcur(t, 0);
    text_instext(t, manual);
    text_free(manual);
    text_setcur(t, 0);
    t->textheader = 1;
    t->modified = 0;
    t->savemsgs = 1;
    t->viewertext = 1;  // before its type: no view's settings go into it
    style_assign(t, nullptr, nullptr);
    return 1;
}

}  // namespace

bool frame_is_manual(const void* path) {
    if (!path) return false;
    int64_t n = 0;
    const char* p = text_fieldptr(path, &n);
    return p && std::string(p, size_t(n)) == "rc://help";
}

int text_check_broken(HTEXT t) {
    if (!t || !t->buf) return 1;
    bool nul = memchr(t->buf, 0, t->gapstart) || memchr(t->buf + t->gapend, 0, t->buffsize - t->gapend);
    if (!nul || code_detectutf16(t)) return 1;
    return msgbox(1, kBroken, t->filename ? t->filename : "") == IDYES ? 1 : 0;
}

int frame_load_file(HTEXT t, const void* path, uint32_t flags, const LOADOPTS* opts) {
    return frame_load_text(t, path, flags, -1, -1, opts);
}

int frame_load_text(HTEXT t, const void* path, uint32_t flags, int32_t code, int32_t openmode,
                    const LOADOPTS* opts) {
    if (!t) return 0;
    if (frame_is_manual(path)) return load_manual(t);
    if (openmode == -1) openmode = cfg_sys_int(SETTING_OPENMODE);
    t->savemsgs = 1;  // a document: saving shows its messages and keeps a backup
    t->checkcodes = 1;  // ... and asks before it loses a character its code cannot hold
    flags &= ~TL_KEEPMASK;
    if (openmode == OPENMODE_SHARED) flags |= 1;
    else if (openmode == OPENMODE_EXCLUSIVE) flags |= 2;
    const bool raw = flags & FL_RAW;

    free(t->partwin);
    t->partwin = nullptr;
    if (opts && opts->partial_size_mb) {
        auto* w = static_cast<PARTWIN*>(calloc(1, sizeof(PARTWIN)));
        if (!w) return 0;
        if (raw) {
            w->len = uint64_t(opts->partial_size_mb) * MB;
            w->offset = uint64_t(opts->partial_start_mb) * MB;
            w->mb = opts->partial_size_mb;
            w->align = opts->open_mode;
            if (opts->cont_flags & 1) {
                w->len = opts->prev_size;
                w->offset = opts->prev_start;
            }
        } else {
            // An even sample keeps UTF-16 units whole.
            uint32_t n = (opts->size_low & 1) ? SAMPLE + 1 : SAMPLE;
            if (opts->size_high == 0 && opts->size_low < n) n = opts->size_low;
            w->len = n;
        }
        t->partwin = w;
    }

    // A large file read whole whose first bytes show its code is decoded as it is read, so that
    // its raw bytes are never whole in memory beside the text.
    const uint32_t loadflags = (flags & ~(FL_RAW | FL_PDFDEFER)) | LOADER_FLAGS;
    const bool large = !raw && !t->partwin && path && file_bytes(path) >= DECODE_AS_READ_FROM;
    uint32_t decoded = large && code == -1 ? code_shown_at_once(path) : 0;
#if defined(__GLIBC__)
    // What earlier documents left free in the heap goes back to the system before a large one
    // comes in, so that it is not held beside the new document.
    if (large) malloc_trim(0);
#endif
    bool nul = false;
    if (!(decoded ? text_loaddecoded(t, path, loadflags, decoded, &nul) : text_loadfile(t, path, loadflags))) return 0;

    if (!path && t->newfile) {
        std::string name = taken(cfg_doc_folder());
        if (!name.empty() && name.back() != '/') name += '/';
        name += "noname";
        tobj_setstr(t, TP_NAME, name.c_str());
    }

    const uint64_t notype = t->notypeauto;
    t->notypeauto = 0;
    style_assign(t, nullptr, nullptr);
    if (decoded && !code_stands(t, nul)) {
        // The code is not the bytes' alone: read as they are, for the usual decision.
        decoded = 0;
        if (!text_loadfile(t, path, loadflags)) return 0;
        style_assign(t, nullptr, nullptr);
    }
    t->notypeauto = notype;

    t->lfmode = t->dockind == 9 ? 1 : 0;
    if (raw) return 1;

    switch (t->dockind) {
    case 9:
        if (text_len(t) == 0) {
            text_road(pdf_roads.new_skeleton, t, nullptr);
            t->modified = 0;
        } else {
            text_road(pdf_roads.attach, t, 0);
        }
        // The editor's main text opens for editing; a file of the own dialect without one shows
        // as PDF source; any other PDF opens for viewing.
        if (t->pdf && text_road_or(0, pdf_roads.has_main_text, t)) {
            if (flags & FL_PDFDEFER) view_text_bulk(t, 1);
            else frame_open_main_text(t);
        } else if (!t->pdf || !text_road_or(0, pdf_roads.has_own_header, t)) {
            turn_foreign_pdf(t);
        }
        return 1;
    case 10:
    case 11: return text_road_or(0, html_roads.zip_open_dialog, t) ? 1 : 0;
    case 12:
        bk_history_file(t);
        return 0;
    default: break;
    }

    if ((cfg_prefs.openf & OPENF_CHECKBROKEN) && !text_check_broken(t)) return 0;

    if (decoded) {
        t->code = decoded;
        remake_newlines(t, t->modified);
    } else {
        frame_decode_loaded(t, code);
    }

    if (PARTWIN* w = t->partwin; w && opts) {
        // The sample decided the code and line end: now the window the user asked for.
        w->len = uint64_t(opts->partial_size_mb) * MB;
        w->offset = uint64_t(opts->partial_start_mb) * MB;
        w->mb = opts->partial_size_mb;
        w->wflags = opts->partial_flags & PW_LINES;
        w->wcode = t->code;
        w->wnl = int32_t(t->newline);
        if (opts->cont_flags & 1) {
            w->len = opts->prev_size;
            w->offset = opts->prev_start;
        }
        std::string name = t->hasname && t->filename ? t->filename : "";
        vcmd_open_file(t, name.empty() ? nullptr : name.c_str(), VLF_TOP);
    }
    return 1;
}

int frame_decode_loaded(HTEXT t, int code) {
    if (!t) return 1;
    if (t->dockind == 11 && code < 0) code = int(CODE_UTF);
    if (t->dockind == 3 || t->dockind == 4 || t->pdf) return 1;
    const uint64_t modified = t->modified;

    const uint32_t header = header_format(t) ? uint32_t(tobj_hdritem(t, HDR_CODE)) : 0;
    uint32_t detected = header ? header : text_len(t) > 0 ? code_detect(t) : 0;
    if (!detected && is_config_file(t)) detected = t->code = CODE_SJISEX;
    const bool always = t->eolextra;
    if (header) {
        t->code = header;
    } else if (!detected || (code == -1 && always)) {
        if (uint32_t p = preferred_code(t, code)) {
            detected = p;
            if (always) t->code = p;
        }
    }

    if (detected == CODE_ASCII) {
        uint32_t p = preferred_code(t, code);
        if (!keeps_recorded(p)) t->code = p;
    } else if (detected && detected != CODE_SJIS && detected != CODE_SJISEX) {
        bool table = t->linetab != nullptr;
        if (table) text_linetabfree(t);
        if (code_textdecode(t, detected)) {
            t->modified = modified;
            t->code = detected;
        }
        if (table) text_linetabinit(t);
    }

    remake_newlines(t, modified);
    return 1;
}

namespace {

// The line breaks of a loaded text, decoded, remade as the internal CR LF from the LF or CR its
// file has; the modified flag as given.
void remake_newlines(HTEXT t, uint64_t modified) {
    const uint32_t eol = header_format(t) ? uint32_t(tobj_hdritem(t, HDR_NEWLINE)) : text_detect_eol(t);
    if (eol == EOL_LF || eol == EOL_CR) {
        // A load's text is changed in itself; one that is watched gets a copy's content.
        bool done = frame_widen_newlines(t, eol);
        if (!done) {
            if (HTEXT copy = frame_load_newlines(t, eol)) {
                take_content(t, copy);
                text_free(copy);
                done = true;
            }
        }
        if (done) {
            t->modified = modified;
            t->newline = eol == EOL_CR ? 1 : 2;
        }
    }
}

}  // namespace

void frame_open_main_text(HTEXT t) {
    if (!t) return;
    t->code = CODE_SJISEX;
    if (text_road_or(0, pdf_roads.open_main_text, t)) text_road(pdf_roads.restrict_to_section, t);
}

void frame_pdf_main_text(HTEXT t) { frame_open_main_text(t); }

void frame_open_deferred_main_text(HTEXT t) {
    if (!t || !t->pdf || !text_road_or(0, pdf_roads.has_main_text, t) || svc_pdf_edit_region(t, nullptr, nullptr))
        return;
    frame_open_main_text(t);
    if (t->bulk) view_text_bulk(t, 0);
    // The views were made on the whole file: they show the main text from its start.
    const int64_t cur = text_getcur(t);
    for (HVIEW v = t->view; v; v = view_nextview(v)) {
        view_reload(v);
        text_setcur(t, cur);
        caret_from_text(v, 0);
    }
}

void frame_refresh_file_attrs(HVIEW v) {
    HTEXT t = v ? v->text : nullptr;
    if (!t) return;
    int prot = t->filename && vsave_file_readonly(t->filename);
    vsave_set_write_protected(t, prot);
    if (prot) v->readonly = 1;
}
