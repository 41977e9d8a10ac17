// What a save of a PDF text does to its PDF state first.
#pragma once

struct tagTEXT;
typedef tagTEXT* HTEXT;

// The main text's code name follows the save code; a UTF-8 save gets in *copy the converted
// copy to write. 1 when the text can be written.
int pdf_prepare_save(HTEXT t, HTEXT* copy);
