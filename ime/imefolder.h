// The folder text "qk~text.txt" beside the documents, which collects whole documents and
// passages as blocks naming their source ("file:", "line:", "len:", an empty line, then len
// bytes of body), newest first; and the view commands that open it and the user dictionary
// "qk~dic.ime", add to the folder text and register a word in the user dictionary.
#pragma once
#include <cstdint>

#include "view/imeroads.h"  // IME_WM_REGISTER

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;

// The view commands.
enum : uint32_t {
    IMEF_OPEN_USERDIC = 991913,
    IMEF_OPEN_FOLDERTEXT = 383892932,
    IMEF_ADD_FOLDERTEXT = 1234824500,
    IMEF_REGISTER = 1235509673,
};

// Runs the command; other commands answer 1 and do nothing.
int ime_folder_command(HVIEW v, uint32_t command);
// A new path text of the text's folder text.
HTEXT ime_folder_text_path(HTEXT t);
// Removes the whole-document block of the file from the folder text, searching from its
// cursor: 1 when one was removed. A block whose length runs past the text's end stays.
int ime_folder_remove_file(HTEXT folder, const char* path);
// A new text: the range rewritten line by line in the standard type's ruby notation, other
// inline tags dropped.
HTEXT ime_ruby_normalise(HTEXT t, int64_t from, int64_t to);
// The view window's answer to IME_WM_REGISTER: a dialog of the word and its reading in kana;
// OK appends "reading TAB word TAB 0" (the reading half-width) to the dictionary and answers 1.
int64_t ime_register_dialog(HVIEW v, HTEXT dic, HTEXT word);
