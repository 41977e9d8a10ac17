// What the settings store calls in modules that are not built yet: PDF documents, print
// settings, and where the window layer's frames, the outline pane and the property dialogs
// are. Each function has the name its own module gives it and answers what is true
// today (nothing of that kind exists: null, 0, nothing done); its module replaces it.
#pragma once
#include <cstdint>

#include "base/rec.h"

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct tagWND;
typedef tagWND* HWND;

// ---- PDF documents: pdf_has_main_text, pdf_variant (pdf/pdf.h), pdf_read_sys_stream,
// pdf_save_settings (pdf/pdfstr.h) ----
#include "pdf/pdf.h"
#include "pdf/pdfstr.h"

// ---- Frames of the window layer: frame_of_thread (ui/framenew.h) ----
#include "ui/framenew.h"

// ---- Outline pane: outline_find_pane (frame/sidepane.h) ----
#include "frame/sidepane.h"

// ---- Property-list dialogs (window layer): prop_dialog_flags ----
#include "ui/propdlg.h"
