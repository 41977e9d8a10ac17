// Saving texts to files in their file's code and line break, with the code check of
// characters the file's code cannot hold and the save backup of the old file.
//
// A save never writes over the old file in place: the new content goes to a fresh file
// beside it, flushed and then renamed over the old one with its mode (the file
// utilities' replacing handles), so a save that fails part-way leaves the old file and
// its backup as they were and answers 0; the fresh file a killed save leaves is removed by
// the next save of the document. A new backup appears under its name only whole. Texts loaded through a partial window are the
// exception: their window is rewritten inside the file. A text that needs a conversion is
// converted and written a piece at a time, so a save holds no second copy of it; protected
// documents, 8-bit Latin, windows and cloud files still get a whole converted copy.
#pragma once
#include <cstddef>
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;
typedef void* HANDLE;

// Messages of the text-object protocol.
enum : uint32_t {
    TM_SAVE = 888557,         // to an object text instead of saving
    TM_SAVEAS = 1151570607,   // lParam the path
    TM_SAVED = 31988056,      // to an object text after a successful save
};

// The lines of the code dialog, by the packed ids of their names: the code ids UTF,
// UNI, UNIB and SJISEX save in that code, SJIS replaces the characters by "?", and
// TCD_JUMP shows the first such character without saving. 0 is cancel.
enum : uint32_t { TCD_JUMP = 494260 };

// Asks which of the dialog's lines the user takes for the text: the window layer's dialog
// unless a test puts its own answer here. Returns the previous procedure.
typedef uint32_t (*TEXTCODEDLG)(HTEXT t);
TEXTCODEDLG text_setcodedialog(TEXTCODEDLG proc);
uint32_t text_codedialog(HTEXT t);

// Flags of text_encodedcopy.
enum : uint32_t {
    TEC_ASK = 0x1,    // only answer whether a conversion is needed
    TEC_NOBOM = 0x2,  // leave out the byte-order mark
};

// 1 saved, 0 not. An object text gets TM_SAVE instead.
int text_save(HTEXT t);
// text_save when the text is modified, else 1.
int text_saveifdirty(HTEXT t);
// Writes the text to path in its code; its own name and state stay. An object text gets
// TM_SAVEAS instead.
int text_saveas(HTEXT t, const void* path);
// 1 when the code check passed and the text was written to path in its code.
int text_savecheck(HTEXT t, const void* path);
// The save of a text to its own file: conversions, backup, writing, state.
int text_savecore(HTEXT t);
// The code check of characters the text's code cannot hold: 1 go on, 0 cancelled.
int text_checkcodes(HTEXT t);
// Writes the text to the open file in its code and line break; 1 on success. On failure
// a replacing handle is marked failed, so its close keeps the old file.
int text_writecoded(HTEXT t, HANDLE h);
// New text holding the content as it must be written, null when it needs no conversion
// (or when the conversion fails); with TEC_ASK the answer is (HTEXT)1 or null. The whole
// content is converted at once; saves convert and write it in pieces instead, to the same
// bytes.
HTEXT text_encodedcopy(HTEXT t, uint32_t flags);
// The size of the pieces of the text a save converts and writes at a time (4 MiB at
// first); a test sets its own to place their ends. Returns the previous size; 0 keeps it.
size_t text_savepiece(size_t bytes);
// The whole text unchanged; text_writeall is the same.
int text_writetext(HTEXT t, HANDLE h);
int text_writeall(HTEXT t, HANDLE h);
// A logical range unchanged; 1 when every byte was written. A text with FTP output (an
// FTP kind and `ftpinfo`) has the range's upload queued after a successful write; a save
// queues its whole file once instead.
int text_writerange(HTEXT t, HANDLE h, int64_t from, int64_t to);
// Converts a PDF text's open section range between UTF-8 (todecode 0: to UTF-8) and the
// internal code in place, without undo; 1 on success, 0 without an open range.
int text_range_utf8(HTEXT t, int todecode);
int text_pdfregioncode(HTEXT t, int todecode);  // the save's name for it

// The save backup of the text's file, by the backup mode of the system settings; 1 when
// it was made. A backup that would be the file itself is not made (0).
int text_backupcopy(HTEXT t);
// New path text: the backup folder for the text's file (made when missing), or null.
HTEXT text_bkfolderof(HTEXT t);
// True when the path text names an existing backup folder (made unless nocreate).
bool text_bkfolder(HTEXT path, int nocreate);
// True when the path is a folder; a missing one is made unless nocreate.
bool text_isfolder(const void* path, int nocreate);

// The save-time conversions of a document, by its `kanaconv`, `trimtrail` and
// `tabtospace` bits, on the part a text header leaves: half-width katakana to full width
// (kanaconv 1) or full-width katakana to half width (2, 3), trailing blanks removed, TABs
// to spaces up to the next multiple of tabwidth (0: TABs stay). The changes are one undo
// step; the cursor keeps its line and its count of non-blank characters. Returns the
// number of lines changed.
int64_t text_saveconv(HTEXT t, int tabwidth);
