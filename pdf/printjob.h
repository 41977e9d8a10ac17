// Printing and PDF output of a view: the print request and its options, the PDF output dialog
// (folder, subfolder, file name, overwriting), the job that renders a hidden copy of the view
// page by page into a PDF document (a PDF book section by section), and the print loop over the
// platform printer hooks with its progress and cancel dialog. Everything runs on the UI thread:
// the job renders synchronously and the print pump only lets queued messages through.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct tagWND;
typedef tagWND* HWND;

// Print options.
struct PRINTDLG {
    uint32_t size;  // 56
    int32_t from, to, copies;
    HWND owner;
    void* devmode;
    void* devnames;
    uint32_t flags;  // 1 no dialog; else 2, plus 1 when the view has no selection
};
constexpr uint32_t PRINTDLG_SIZE = 56;  // the size field as the record has always stated it

// Flags of print_dialog.
enum : int { PRINT_NODIALOG = 0x01, PRINT_PDF = 0x02, PRINT_INTO = 0x04 };
// Flags of print_loop besides PRINT_PDF.
enum : int { PRINT_OWNNUMBERS = 0x01, PRINT_COPIES = 0x100 };

// Fields of a job record and of the PDF dialog's options record.
enum : uint32_t {
    PJ_VIEW = 22,
    PJ_SOURCE = 812,
    PJ_NEXTPAGE = 26929773,
    PJ_SHIFT = 1157821904,
    PJ_FIRST = 26476,
    PJ_LAST = 6988,
    PJ_PATH = 10732649,    // the job's text copy; in the options the file name
    PJ_OUTPUT = 974477432,
    PJ_OPEN = 934118612,
    PJ_SPARE = 1223606776,
    PJ_FOLDER = 388556550,
    PJ_SUBDIR = 1184228118,
    PJ_EXT = 7364,
};

// Environment settings of the PDF output.
enum : uint32_t {
    PRINT_ENV_OPTIONS = 1046708427,  // bit 14 a command first, bit 15 open the file afterwards
    PRINT_ENV_CONFIRM = 300822,      // low three bits: the confirmation mode
    PRINT_ENV_FOLDER = 974462742,    // the PDF output folder
    PRINT_BEFORE_CMD = 201606412,
    PRINT_PREVIEW_OP = 5651084,      // view operation of the dialog's preview buttons
    PRINT_BTN_PDFV = 751918,
    PRINT_BTN_PRINTV = 998130694,
    PRINT_BTN_SELECT = 1157821904,
};
// The application's bit while the print loop runs (app_state).
constexpr uint32_t PRINT_APP_BIT = 0x8000;

void print_dlg_init(PRINTDLG* pd, HVIEW v, int nodialog);
// The platform's print dialog: none on this platform, so it answers cancel (0). A test may
// script the answer (1: OK with the options as they are).
int print_dialog_stub(PRINTDLG* pd);
void print_dialog_stub_answer(int ok);

void print_dialog(HVIEW v, int flags);
// The print command: print_dialog with 0.
void print_command(HVIEW v);
int print_pdf_dialog(HVIEW v, HTEXT options);
void print_loop(HVIEW v, int32_t first, int32_t last, int32_t copies, int flags, HTEXT doc, HTEXT options);
void print_run_job(HVIEW v, HTEXT doc, HTEXT options);
void print_job_thread(HTEXT job);
int32_t print_pdf_pages(HVIEW jv, HTEXT job);
void print_job_free(HTEXT job);
int print_split_pages(HVIEW v);
// The source's kind, style choice, display settings, column layout and print settings.
void print_copy_view_setup(HVIEW dst, HVIEW src);

// The platform printer hooks: the document start fails on this platform; the page operations
// answer 1 unless the platform's call gives -1.
int print_start_doc(HVIEW v);
int print_start_page(HVIEW v);
int print_end_page(HVIEW v);
int print_end_doc(HVIEW v);
void print_pump(HWND dialog, HVIEW v);
int64_t print_cancel_hook(HWND w, uint32_t msg, uint64_t wparam, int64_t lparam, void* state);

// Tests: the progress dialog of the running print loop (null when none) and what the last print
// loop saw (pages started, the end state: 0 done, 1 cancelled, 2 error).
HWND print_progress_dialog();
struct PRINTRUN {
    int pages;
    int state;
};
PRINTRUN print_last_run();
