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

// ---- PDF documents (pdf) ----
// 1 when the text is a PDF document carrying the editor's main text; no text is one: 0.
int pdf_has_main_text(HTEXT t);
// The variant the PDF document shows now (15775116, 34038581, 388717254, 492179526 or
// 943213586), 0 when none; no PDF exists: 0.
uint32_t pdf_variant(HTEXT t);
// The PDF's settings record (keyed like a style-choice record), owned by the document;
// null (no PDF exists).
HTEXT pdf_read_sys_stream(HTEXT t);
// Writes the view's document settings into the PDF's settings stream; 0 (no PDF exists).
int pdf_save_settings(HVIEW view, HTEXT t);

// ---- Print settings (pdf) ----
// The view's print settings record, loaded on first use and owned by the view; null (no
// view prints yet).
HTEXT print_settings(HVIEW view);
// Drops the view's cached print settings; nothing is cached yet.
void print_settings_reset(HVIEW view);

// ---- Frames of the window layer: frame_of_thread (ui/framenew.h) ----
#include "ui/framenew.h"

// ---- Outline pane: outline_find_pane (frame/sidepane.h) ----
#include "frame/sidepane.h"

// ---- Property-list dialogs (window layer): prop_dialog_flags ----
#include "ui/propdlg.h"
