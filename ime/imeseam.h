// What the renderer's marks pass calls of the input method before its analysis exists. Each
// function has the input method's name for it and does the least that is true; the analysis
// replaces them.
#pragma once
#include <cstdint>

struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct tagTEXT;
typedef tagTEXT* HTEXT;
struct SEGRECORD;

// The segment record of paragraph para (from 1, logical start start) of the view's text: no
// paragraph is analysed yet, 0.
int ime_para_segments(HVIEW v, int64_t para, int64_t start, SEGRECORD* out);
