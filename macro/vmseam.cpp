#include "macro/vmseam.h"

#include "macro/prog.h"
#include "text/text.h"
#include "ui/window.h"

PCMODULE* cc_compile(HTEXT text, int) {
    std::string name = prog_text_name(text);
    win_trace("%s\x82\xF0\x83\x52\x83\x93\x83\x70\x83\x43\x83\x8B\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1: \x83\x52\x83\x93\x83\x70\x83\x43\x83\x89\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1\n", name.c_str());  // %sをコンパイルできません: コンパイラがありません
    return nullptr;
}
