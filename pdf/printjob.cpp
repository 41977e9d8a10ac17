#include "pdf/printjob.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "text/fileutil.h"
#include "text/recfield.h"
#include "draw/drawpaint.h"
#include "draw/drawprim.h"
#include "draw/drawsheet.h"
#include "edit/caret.h"
#include "edit/vcmd.h"
#include "edit/vload.h"
#include "host/gdi.h"
#include "host/msg.h"
#include "host/panel.h"
#include "host/winmsg.h"
#include "host/wnd.h"
#include "pdf/pdf.h"
#include "pdf/pdfbook.h"
#include "pdf/pdfexport.h"
#include "pdf/pdfpage.h"
#include "pdf/pdfstr.h"
#include "pdf/printprev.h"
#include "settings/printset.h"
#include "settings/cfgsys.h"
#include "text/text.h"
#include "text/textadd.h"
#include "ui/dlg.h"
#include "ui/framerec.h"
#include "ui/framewnd.h"
#include "ui/hooks.h"
#include "ui/msgbox.h"
#include "ui/statmsg.h"
#include "ui/window.h"
#include "host/focus.h"
#include "view/dizaro.h"
#include "view/displine.h"
#include "view/geom.h"
#include "view/redraw.h"
#include "view/viewapply.h"
#include "view/viewnotify.h"
#include "view/viewwnd.h"

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kJobStyle = 0x10020, kFieldStyle = 18087937;
constexpr int kFieldFirst = 30200;

const char kBadRange[] = "\x83y\x81[\x83W\x8Ew\x92\xE8\x82\xAA\x8A\xD4\x88\xE1\x82\xC1\x82\xC4\x82\xA2\x82\xDC\x82\xB7";
const char kNoPath[] =
    "\x81u\x8F\xE3\x8F\x91\x82\xAB\x95\xDB\x91\xB6\x81v\x82\xF0\x8E\xC0\x8Ds\x82\xB5\x82\xC4\x95\xB6\x8F\x91\x82\xC9"
    "\x83t\x83@\x83""C\x83\x8B\x96\xBC\x82\xF0\x95t\x82\xAF\x82\xC4\x82\xA9\x82\xE7\x81""A\x8D\xC4\x93x\x8E\xC0\x8Ds"
    "\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2\x81""B";
const char kPdfTitle[] = "PDF\x8Fo\x97\xCD";
const char kFolderLabel[] = "1\t\x83t\x83H\x83\x8B\x83_(&F):\n";
const char kSubdirLabel[] = "2\t\x83T\x83u\x83t\x83H\x83\x8B\x83_(&R):\n";
const char kName3Label[] = "3\t\x83t\x83@\x83""C\x83\x8B\x96\xBC(&R):\n";
const char kName2Label[] = "2\t\x83t\x83@\x83""C\x83\x8B\x96\xBC(&R):\n";
const char kExtLabel[] = "3\t\x8Ag\x92\xA3\x8Eq:\n";
const char kSelectButton[] = "SELECT\t\x83t\x83H\x83\x8B\x83_\x82\xCC\x91I\x91\xF0(&S)...\n";
const char kPrintvButton[] = "PRINTV\t\x83v\x83\x8C\x83r\x83\x85\x81[\x82\xCC\x89\xF0\x8F\x9C(&V) >>\n";
const char kPdfvButton[] = "PDFV\t\x83v\x83\x8C\x83r\x83\x85\x81[(&V) >>\n";
const char kCantDelete[] = "\x83t\x83@\x83""C\x83\x8B\x82\xAA\x8D\xED\x8F\x9C\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1: %s\n";
const char kCantMake[] = "\x83t\x83H\x83\x8B\x83_\x82\xAA\x8D\xEC\x90\xAC\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1\x81""B\n%s";
const char kOverwrite[] =
    "\x8Fo\x97\xCD\x90\xE6\x82\xCCPDF\x83t\x83@\x83""C\x83\x8B\x82\xCD\x91\xB6\x8D\xDD\x82\xB5\x82\xDC\x82\xB7\x81""B"
    "\x8F\xE3\x8F\x91\x82\xAB\x82\xB5\x82\xDC\x82\xB7\x82\xA9\x81H\n%s";
const char kPrinting[] = "\x88\xF3\x8D\xFC\x92\x86";
const char kCancelRow[] = "CANCEL\t\x92\x86\x8E~(&B)\n";
const char kUntitled[] = "\x96\xB3\x91\xE8";
const char kPageOf[] = "%d\x83y\x81[\x83W\x82\xF0%s";
const char kPrintError[] =
    "\x88\xF3\x8D\xFC\x92\x86\x82\xC9\x83G\x83\x89\x81[\x82\xAA\x94\xAD\x90\xB6\x82\xB5\x82\xDC\x82\xB5\x82\xBD";
const char kPrintCancelled[] = "\x88\xF3\x8D\xFC\x82\xF0\x92\x86\x8E~\x82\xB5\x82\xDC\x82\xB5\x82\xBD";
const char kPrintDone[] = "\x88\xF3\x8D\xFC\x8A\xAE\x97\xB9";
const char kOutputting[] = "\x8Fo\x97\xCD\x92\x86";
const char kPdfProgress[] = "PDF\x8Fo\x97\xCD\x92\x86\x81i%s %d/%d\x81j";

int g_stub_answer = 0;
HWND g_progress = nullptr;
PRINTRUN g_last{};

// The print loop's cancel and error state, set by the hook and the hooks' failures.
struct RUNSTATE {
    int cancel = 0;
    int error = 0;
};

std::string text_of(HTEXT t) {
    if (!t) return {};
    text_cstr(t);
    return std::string(t->buf ? t->buf : "", size_t(std::max<int64_t>(text_len(t), 0)));
}

std::string field_of(HTEXT t) {
    std::string s = text_of(t);
    size_t e = s.find_first_of("\r\n");
    return e == std::string::npos ? s : s.substr(0, e);
}

void set_text(HTEXT t, const std::string& s) {
    if (!t) return;
    text_clear(t);
    text_addbytes(t, s.data(), int64_t(s.size()));
    text_rewind(t);
}

std::string folder_of(const std::string& p) {
    size_t s = p.find_last_of('/');
    return s == std::string::npos ? std::string() : p.substr(0, s);
}

std::string name_of(const std::string& p) {
    size_t s = p.find_last_of('/');
    return s == std::string::npos ? p : p.substr(s + 1);
}

std::string drop_ext(const std::string& p, int n) {
    std::string s = p;
    for (int i = 0; i < n; i++) {
        size_t dot = s.find_last_of('.'), slash = s.find_last_of('/');
        if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) break;
        s.erase(dot);
    }
    return s;
}

bool file_there(const std::string& p) { return file_is_file(p.c_str()) != 0; }

// A subfolder name that stays inside the output folder: the deletion of its PDF files must
// never reach the folder itself or beyond.
bool sound_subdir(const std::string& s) {
    return !s.empty() && s != "." && s != ".." && s.find_first_of("/\\") == std::string::npos;
}

// Deletes the subfolder's "*.pdf" files, or makes the subfolder; false when it cannot be made.
bool prepare_subdir(const std::string& dir) {
    if (file_is_dir(dir.c_str())) {
        std::error_code ec;
        const fs::path native(file_native_utf8(dir.c_str()));
        for (const auto& e : fs::directory_iterator(native, ec)) {
            if (!e.is_regular_file(ec) || e.path().extension() != ".pdf") continue;
            std::error_code rc;
            if (!fs::remove(e.path(), rc)) win_trace_show(kCantDelete, e.path().string().c_str());
        }
        return true;
    }
    return file_mkdir(dir.c_str()) != 0;
}

HTEXT env_folder() { return cfg_sys_folder(PRINT_ENV_FOLDER); }

int confirm_mode() { return cfg_sys_int(PRINT_ENV_CONFIRM) & 7; }

// The fields of the dialog: their texts, in the order of the labels.
struct PDFFIELDS {
    HTEXT folder = nullptr, subdir = nullptr, name = nullptr, ext = nullptr;
    ~PDFFIELDS() {
        text_free(folder);
        text_free(subdir);
        text_free(name);
        text_free(ext);
    }
};

HVIEW add_field(HWND pane, const char* label, HTEXT value, int id, int chars) {
    dlg_add_label(pane, label, DLG_ID_LABEL, SIDE_TOP);
    HVIEW f = view_create(value, pane, kFieldStyle, id, 0);
    if (!f) return nullptr;
    PANELAYOUT pl = f->pane.layout;
    pl.side = SIDE_TOP;
    pl.width = chars * std::max(1, view_line_height(f) / 2);
    pl.height = view_line_height(f) + 6;
    view_set_layout(f, &pl);
    return f;
}

struct PDFDLG {
    HVIEW view;
    PDFFIELDS* fields;
};

int64_t pdf_dialog_hook(HWND w, uint32_t msg, uint64_t wparam, int64_t, void* data) {
    auto* d = static_cast<PDFDLG*>(data);
    if (msg != WM_DOCOMMAND || !d) return 0;
    switch (uint32_t(wparam)) {
    case PRINT_BTN_SELECT:
        mac_folder_panel(d->fields->folder);
        return 1;
    case PRINT_BTN_PDFV:
    case PRINT_BTN_PRINTV:
        if (d->view->hwnd) PostMessage(d->view->hwnd, WM_VIEWOP, PRINT_PREVIEW_OP, int64_t(wparam));
        dlg_end_modal(w, 0);
        return 1;
    default: return 0;
    }
}

// The OK of the dialog: the output path into the options, or false (the dialog stays).
bool take_ok(HVIEW v, HTEXT options, PDFFIELDS& f, bool split) {
    const std::string folder = field_of(f.folder);
    if (folder.empty()) {
        // No folder would put the files (and the per-page clean-up) under the root.
        msgbox_ok(kCantMake, "");
        return false;
    }
    std::string path = folder + "/";
    if (split) {
        const std::string sub = field_of(f.subdir);
        const std::string dir = path + sub;
        if (!sound_subdir(sub) || !prepare_subdir(dir)) {
            msgbox_ok(kCantMake, dir.c_str());
            return false;
        }
        path = dir + "/";
    }
    path += field_of(f.name) + field_of(f.ext);
    if (!split && file_there(path)) {
        const int mode = confirm_mode();
        if (mode == 1 || (mode == 0 && !pdf_is_own_output(path.c_str(), v->text)))
            if (msgbox(0x101, kOverwrite, path.c_str()) != 6) return false;
    }
    rec_setint(options, PJ_OPEN, (cfg_sys_int(PRINT_ENV_OPTIONS) >> 15) & 1);
    rec_settext(options, PJ_OUTPUT, path.c_str());
    return true;
}

void status(HVIEW label, const std::string& s) {
    if (!label) return;
    set_text(label->text, s);
    view_redraw(label);
}

int64_t job_int(HTEXT job, uint32_t id) { return rec_getint(job, id); }
HVIEW job_view(HTEXT job, uint32_t id) { return static_cast<HVIEW>(rec_getptr(job, id)); }

// A job view laid out for PDF output like the source: 8,640 dpi, drawing for output, every page.
void pdf_job_view_setup(HVIEW jv, HVIEW src) {
    print_copy_view_setup(jv, src);
    jv->pagesplit = src->pagesplit;
    jv->pdfout = 1;
    print_dc_acquire(jv);
    jv->drawsoutput = 1;
    jv->printjob = 1;
    jv->rd.firstpage = 1;
    jv->rd.lastpage = INT_MAX;
    if (jv->printdc) draw_set_zoom(jv, jv->printdc);
    view_apply_settings(jv, 0);
}

// Puts the sheet's first line at the top; false past the last sheet.
bool goto_sheet(HVIEW v, int32_t sheet) {
    const int64_t top = draw_page_top(v, sheet);
    if (!top) return false;
    v->toprow = int32_t(top);
    v->vc.toppx = 0;
    return true;
}

}  // namespace

// ---------------- Options and the request ----------------

void print_dlg_init(PRINTDLG* pd, HVIEW v, int nodialog) {
    if (!pd) return;
    std::memset(pd, 0, sizeof *pd);
    pd->size = PRINTDLG_SIZE;
    pd->owner = v ? v->hwnd : nullptr;
    pd->devmode = v ? v->devmode : nullptr;
    pd->devnames = v ? v->devnames : nullptr;
    if (nodialog) {
        pd->flags = 1;
        return;
    }
    pd->from = 1;
    pd->to = 9999;
    pd->copies = 1;
    pd->flags = 2 | (v && !v->selmode ? 1u : 0u);
}

int print_dialog_stub(PRINTDLG*) { return g_stub_answer; }
void print_dialog_stub_answer(int ok) { g_stub_answer = ok; }

int print_split_pages(HVIEW v) { return (print_settings_int(v, PS_OPTIONS) & PSO_SPLIT) ? 1 : 0; }

void print_dialog(HVIEW v, int flags) {
    if (!v || !v->text) return;
    const bool pdf = flags & PRINT_PDF;
    HTEXT options = pdf ? rec_new() : nullptr;
    PRINTDLG pd;
    print_dlg_init(&pd, v, (flags & PRINT_NODIALOG) || pdf);
    if (!(flags & PRINT_NODIALOG)) {
        const int ok = pdf ? print_pdf_dialog(v, options) : print_dialog_stub(&pd);
        if (!ok) {
            text_free(options);
            return;
        }
    }
    if (pdf && (cfg_sys_int(PRINT_ENV_OPTIONS) & (1 << 14)) && v->hwnd)
        SendMessage(v->hwnd, WM_DOCOMMAND, PRINT_BEFORE_CMD, 0);
    if (pd.devmode != v->devmode || pd.devnames != v->devnames) {
        if (pd.devmode != v->devmode) free(v->devmode);
        if (pd.devnames != v->devnames) free(v->devnames);
        v->devmode = pd.devmode;
        v->devnames = pd.devnames;
    }
    v->devchosen = 1;
    if (v->pagelayout) print_relayout(v);
    int32_t from = 1, to = INT_MAX;
    if (!(flags & PRINT_NODIALOG) && !pdf) from = pd.from, to = pd.to;
    if (to < from) {
        msgbox_ok("%s", kBadRange);
        text_free(options);
        return;
    }
    HTEXT doc = (flags & PRINT_INTO) && !v->pagesplit && v->text->pdf ? v->text : nullptr;
    const int loopflags = (pdf ? PRINT_PDF : 0) | ((pd.flags & 5) ? PRINT_COPIES : 0);
    print_loop(v, from, to, pd.copies, loopflags, doc, options);
    text_free(options);
}

void print_command(HVIEW v) { print_dialog(v, 0); }

int print_pdf_dialog(HVIEW v, HTEXT options) {
    if (!v || !v->text || !options) return 0;
    HTEXT t = v->text;
    if (!t->filename || !*t->filename) {
        msgbox_ok("%s", kNoPath);
        return 0;
    }
    const bool split = print_split_pages(v);
    if (t->pdf && !split) {
        rec_setint(options, PJ_OPEN, (cfg_sys_int(PRINT_ENV_OPTIONS) >> 15) & 1);
        return 1;
    }
    HTEXT out = pdf_output_name(t);
    const std::string base = field_of(out);
    text_free(out);
    PDFFIELDS f;
    std::string folder = folder_of(base);
    if (HTEXT sys = env_folder()) {
        folder = field_of(sys);
        text_free(sys);
    }
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    f.folder = text_newstr(folder.c_str());
    f.ext = text_newstr(".pdf");
    if (split) {
        const std::string stem = name_of(drop_ext(base, t->pdf ? 3 : 2));
        f.subdir = text_newstr(stem.c_str());
        f.name = text_newstr(stem.c_str());
    } else {
        f.name = text_newstr(name_of(drop_ext(base, 1)).c_str());
    }
    rec_settext(options, PJ_FOLDER, folder.c_str());
    if (confirm_mode() == 3) return take_ok(v, options, f, split) ? 1 : 0;

    HWND d = dlg_new();
    HWND pane = d ? dlg_new_pane(d) : nullptr;
    if (!pane) {
        if (d) DestroyWindow(d);
        return 0;
    }
    dlg_set(d, DLG_TITLE, reinterpret_cast<intptr_t>(kPdfTitle));
    if (HVIEW row = dlg_add_okcancel(pane)) {
        text_gotoend(row->text);
        text_addtext(row->text, kSelectButton);
        text_addtext(row->text, v->pagelayout && v->pdfout ? kPrintvButton : kPdfvButton);
        text_rewind(row->text);
        dlg_fit_buttons(row);
    }
    add_field(pane, kFolderLabel, f.folder, kFieldFirst, 50);
    HVIEW namefield;
    if (split) {
        add_field(pane, kSubdirLabel, f.subdir, kFieldFirst + 1, 30);
        namefield = add_field(pane, kName3Label, f.name, kFieldFirst + 2, 30);
    } else {
        namefield = add_field(pane, kName2Label, f.name, kFieldFirst + 1, 30);
        add_field(pane, kExtLabel, f.ext, kFieldFirst + 2, 10);
    }
    PDFDLG state{v, &f};
    win_hook_add(d, pdf_dialog_hook, &state);
    dlg_show(d);
    if (namefield && namefield->hwnd) SetFocus(namefield->hwnd);
    int result = 0;
    while (true) {
        const int64_t r = dlg_run_once(d);
        if (r != DLG_OK) break;
        frame_cmd_views(d);
        if (take_ok(v, options, f, split)) {
            result = 1;
            break;
        }
    }
    win_hook_remove(d, pdf_dialog_hook, &state);
    dlg_close(d);
    if (IsWindow(d)) DestroyWindow(d);
    return result;
}

// ---------------- The print loop ----------------

int64_t print_cancel_hook(HWND, uint32_t msg, uint64_t wparam, int64_t, void* data) {
    auto* s = static_cast<RUNSTATE*>(data);
    if (!s) return 0;
    if (msg == WM_CLOSE || (msg == WM_DOCOMMAND && wparam == DLG_CANCEL)) {
        s->cancel = 1;
        return 1;
    }
    return 0;
}

int print_start_doc(HVIEW) { return 0; }
int print_start_page(HVIEW v) { return v && v->printdc && StartPage(v->printdc) == -1 ? 0 : 1; }
int print_end_page(HVIEW v) { return v && v->printdc && EndPage(v->printdc) == -1 ? 0 : 1; }
int print_end_doc(HVIEW v) { return v && v->printdc && EndDoc(v->printdc) == -1 ? 0 : 1; }

void print_pump(HWND dialog, HVIEW) {
    (void)dialog;
    mac_drain_queue();
}

HWND print_progress_dialog() { return g_progress; }
PRINTRUN print_last_run() { return g_last; }

void print_copy_view_setup(HVIEW dst, HVIEW src) {
    if (!dst || !src) return;
    dst->kind = src->kind;
    text_free(dst->stylechoice);
    dst->stylechoice = src->stylechoice ? text_dup(src->stylechoice) : nullptr;
    dst->viewstyleid = src->viewstyleid;
    dst->columns = src->columns;
    dst->columngap = src->columngap;
    dst->hexbytes = src->hexbytes;
    // A preview drawn with a style sheet prints as it is shown.
    dst->markdown = src->markdown;
    std::memcpy(dst->cssname, src->cssname, sizeof dst->cssname);
    dst->csssettings = src->csssettings;
    print_settings_reset(dst);
    if (HTEXT ps = print_settings(src)) dst->printrec = text_dup(ps);
}

void print_loop(HVIEW v, int32_t first, int32_t last, int32_t copies, int flags, HTEXT doc, HTEXT options) {
    if (!v || !v->text) return;
    if (flags & PRINT_PDF) {
        print_run_job(v, doc, options);
        return;
    }
    g_last = {};
    HTEXT t = v->text;
    HVIEW pv = view_create(t, v->hwnd, kJobStyle, 0, 0);
    if (!pv) return;
    RUNSTATE state;
    HWND dlg = dlg_new();
    HVIEW label = nullptr;
    if (HWND pane = dlg ? dlg_new_pane(dlg) : nullptr) {
        dlg_set(dlg, DLG_TITLE, reinterpret_cast<intptr_t>(kPrinting));
        HTEXT row = text_newstr(kCancelRow);
        dlg_add_buttons(pane, row, 0, DLG_ID_OKROW, SIDE_BOTTOM);
        text_free(row);
        label = view_create(kPrinting, pane, DLG_STYLE_LABEL, DLG_ID_LABEL, 0);
        win_hook_add(dlg, print_cancel_hook, &state);
        dlg_show(dlg);
    }
    g_progress = dlg;
    app_state |= PRINT_APP_BIT;
    t->printcount = (t->printcount + 1) & 15;
    statmsg_printf("%s", kPrinting);

    print_copy_view_setup(pv, v);
    pv->devmode = v->devmode;
    pv->devnames = v->devnames;
    print_dc_acquire(pv);
    pv->drawsoutput = 1;
    pv->printjob = 1;
    pv->rd.firstpage = first;
    pv->rd.lastpage = last;
    if (pv->printdc) draw_set_zoom(pv, pv->printdc);
    view_apply_settings(pv, 0);
    pv->devmode = pv->devnames = nullptr;
    view_line_count(pv);
    draw_page_tops(pv);

    int32_t offset = pv->rd.pageoffset;
    if (flags & PRINT_OWNNUMBERS) {
        pv->rd.pageoffset = 0;
        offset = 0;
    } else {
        first -= offset;
        last -= offset;
    }
    const int outer = (flags & PRINT_COPIES) && copies > 0 ? copies : 1;
    const int inner = !(flags & PRINT_COPIES) && copies > 0 ? copies : 1;
    const int step = pv->rd.twopages ? 2 : 1;
    std::string name = t->filename && *t->filename ? std::string("qk: ") + t->filename : std::string(kUntitled);
    (void)name;
    for (int c = 0; c < outer && !state.cancel && !state.error; c++) {
        if (!print_start_doc(pv)) {
            state.error = 1;
            break;
        }
        for (int64_t l = first; l <= last && !state.cancel && !state.error; l += step) {
            if (l <= 0) continue;
            if (!goto_sheet(pv, int32_t(step == 2 ? (l + 1) / 2 : l))) break;
            for (int k = 0; k < inner && !state.cancel && !state.error; k++) {
                char line[128];
                std::snprintf(line, sizeof line, kPageOf, int(l + offset), kPrinting);
                status(label, line);
                if (!print_start_page(pv)) {
                    state.error = 1;
                    break;
                }
                g_last.pages++;
                if (pv->coloring) draw_paint(pv, PAINT_PRINT);
                view_redraw(pv);
                if (!print_end_page(pv)) state.error = 1;
                print_pump(dlg, pv);
            }
        }
        print_end_doc(pv);
    }
    print_dc_release(pv);
    g_last.state = state.error ? 2 : state.cancel ? 1 : 0;
    // The end message outlives the progress dialog, which a popup shown over it would not.
    if (dlg) {
        win_hook_remove(dlg, print_cancel_hook, &state);
        if (IsWindow(dlg)) DestroyWindow(dlg);
    }
    g_progress = nullptr;
    statmsg_printf("%s", state.error ? kPrintError : state.cancel ? kPrintCancelled : kPrintDone);
    app_state &= ~PRINT_APP_BIT;
    t->printcount = (t->printcount + 15) & 15;
    view_destroy(pv);
}

// ---------------- The PDF job ----------------

void print_run_job(HVIEW v, HTEXT doc, HTEXT options) {
    if (!v || !v->text) return;
    HTEXT job = rec_new();
    HTEXT copy = pdf_text_copy(v->text);
    if (!job || !copy) {
        text_free(job);
        text_free(copy);
        return;
    }
    HVIEW jv = view_create(copy, v->hwnd, kJobStyle, 0, 0);
    text_free(copy);
    if (!jv) {
        text_free(job);
        return;
    }
    v->pagesplit = print_split_pages(v);
    pdf_job_view_setup(jv, v);

    rec_setptr(job, PJ_VIEW, jv);
    rec_setptr(job, PJ_SOURCE, v);
    rec_setint(job, PJ_NEXTPAGE, std::max(print_settings_int(v, PS_FIRSTNO), 1));
    rec_setint(job, PJ_SHIFT, 0);
    rec_setint(job, PJ_FIRST, 1);
    rec_setint(job, PJ_LAST, INT_MAX);
    if (jv->text->filename) rec_settext(job, PJ_PATH, jv->text->filename);
    if (options && rec_has(options, PJ_OUTPUT)) rec_settext(job, PJ_OUTPUT, rec_gettext(options, PJ_OUTPUT));
    if (options) rec_setint(job, PJ_OPEN, rec_getint(options, PJ_OPEN));
    rec_setint(job, PJ_SPARE, 0);
    if (doc) view_text_freeze(v->text, 1);

    pdf_export_begin(jv, doc);
    jv->pdfdc = jv->exportdoc;
    statmsg_printf("%s", kOutputting);
    print_job_thread(job);
    if (doc) view_text_freeze(v->text, 0);
    print_job_free(job);
}

namespace {

// The section's bytes as a text of its own: the layout of a view runs over its whole text.
HTEXT section_copy(HTEXT t) {
    const int64_t a = text_rangestart(t), b = text_rangeend(t);
    HTEXT c = text_newbigdoc();
    if (!c) return nullptr;
    if (b > a) text_addpart(c, t, a, b);
    text_rewind(c);
    if (t->filename) c->filename = strdup(t->filename);
    c->hasname = t->hasname;
    return c;
}

// Renders one section through a view of its own that takes over the job view's export.
void section_pages(HVIEW jv, HVIEW src, HTEXT job, HTEXT body, uint32_t kind) {
    HVIEW sv = view_create(body, jv->hwnd ? GetParent(jv->hwnd) : nullptr, kJobStyle, 0, 0);
    if (!sv) return;
    pdf_job_view_setup(sv, src ? src : jv);
    std::swap(sv->exportdoc, jv->exportdoc);
    std::swap(sv->exporttarget, jv->exporttarget);
    std::swap(sv->exportflags, jv->exportflags);
    sv->pdfdc = sv->exportdoc;
    if (sv->exportdoc && sv->exportdoc->pdf) sv->exportdoc->pdf->view = sv;
    rec_setint(job, PDFX_SECTION, int32_t(kind));
    rec_setptr(job, PJ_VIEW, sv);
    print_pdf_pages(sv, job);
    rec_setptr(job, PJ_VIEW, jv);
    rec_delete(job, PDFX_SECTION);
    std::swap(sv->exportdoc, jv->exportdoc);
    std::swap(sv->exporttarget, jv->exporttarget);
    std::swap(sv->exportflags, jv->exportflags);
    if (jv->exportdoc && jv->exportdoc->pdf) jv->exportdoc->pdf->view = jv;
    jv->pdfdc = jv->exportdoc;
    sv->pdfdc = nullptr;
    print_dc_release(sv);
    view_destroy(sv);
}

}  // namespace

void print_job_thread(HTEXT job) {
    HVIEW jv = job ? job_view(job, PJ_VIEW) : nullptr;
    HVIEW src = job ? job_view(job, PJ_SOURCE) : nullptr;
    if (!jv || !jv->text) return;
    HTEXT t = jv->text;
    if (!t->pdf || !pdf_has_main_text(t)) {
        print_pdf_pages(jv, job);
        return;
    }
    static const uint32_t kOrder[] = {34038581, 492179526, 943213586, 608162, 15775116, 388717254};
    for (uint32_t kind : kOrder) {
        const int32_t obj = pdf_find_section_in(t, kind);
        if (!obj) continue;
        pdf_close_section(t);
        if (!pdf_goto_object(t, obj, 0)) continue;
        t->pdf->sectobj = obj;
        t->pdf->sectkind = int32_t(kind);
        const int opened = kind == PDF_SECT_MAIN && t->pdf->maintext == obj ? pdf_open_main_text(t) : pdf_toggle_section(t, 1);
        pdf_restrict_to_section(t);
        if (!opened || (kind != PDF_SECT_MAIN && pdf_section_empty(t))) continue;
        HTEXT body = section_copy(t);
        if (!body) continue;
        section_pages(jv, src, job, body, kind);
        text_free(body);
    }
}

int32_t print_pdf_pages(HVIEW jv, HTEXT job) {
    if (!jv || !job) return 0;
    view_line_count(jv);
    int64_t first = job_int(job, PJ_FIRST), last = job_int(job, PJ_LAST);
    if (!job_int(job, PJ_SHIFT)) {
        first -= jv->rd.pageoffset;
        last -= jv->rd.pageoffset;
    }
    const bool twoup = jv->rd.twopages;
    const int step = twoup ? 2 : 1;
    const char* section = pdf_section_name(rec_has(job, PDFX_SECTION) ? uint32_t(rec_getint(job, PDFX_SECTION)) : pdf_variant(jv->text));
    draw_page_tops(jv);
    const int32_t count = draw_page_count(jv);
    int32_t l = 0;
    for (int64_t n = first; n <= last; n += step) {
        if (n <= 0) continue;
        l = int32_t(n);
        if (!goto_sheet(jv, twoup ? (l + 1) / 2 : l)) break;
        if (l % 10 == 0) {
            const int64_t span = std::min<int64_t>(count, last - first) * (twoup ? 2 : 1);
            statmsg_printf(kPdfProgress, section ? section : "", l, int(span));
        }
        pdf_page_begin(jv);
        if (jv->exportdoc && jv->exportdoc->pdf) jv->exportdoc->pdf->pageno = job_int(job, PJ_NEXTPAGE);
        rec_setint(job, PJ_NEXTPAGE, int32_t(job_int(job, PJ_NEXTPAGE) + step));
        if (jv->coloring) draw_paint(jv, PAINT_PRINT);
        view_redraw(jv);
        pdf_end_page(jv);
        if (jv->pagesplit) {
            pdf_finish_doc(jv, job);
            pdf_export_begin(jv, nullptr);
            jv->pdfdc = jv->exportdoc;
        }
    }
    return l;
}

void print_job_free(HTEXT job) {
    if (!job) return;
    HVIEW jv = job_view(job, PJ_VIEW);
    HVIEW src = job_view(job, PJ_SOURCE);
    if (jv) {
        // In one-file-per-page mode the last export begun holds no page.
        if (jv->pagesplit && jv->exportdoc && jv->exportdoc->pdf && jv->exportdoc->pdf->pagelist &&
            text_len(jv->exportdoc->pdf->pagelist) == 0) {
            HTEXT keep = rec_new();
            rec_setint(keep, 5888, 1);
            pdf_finish_doc(jv, keep);
            text_free(keep);
        } else {
            pdf_finish_doc(jv, job);
        }
        jv->pdfdc = nullptr;
        print_dc_release(jv);
        view_destroy(jv);
    }
    // A document with edits not saved keeps them: only an unchanged one is read again.
    if (src && src->text && src->text->pdf && src->text->filename && !src->text->modified) {
        const std::string path = src->text->filename;
        vcmd_open_file(src->text, path.c_str(), 0);
    }
    text_free(job);
}

