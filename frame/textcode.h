// Line ends and character codes of open texts: the guess of a loaded text's line end, copies
// with other line ends, reloading in another code, and the dialogs "文字コード", "改行コード"
// and "文字コード・改行コード" that change what a text is saved in.
//
// A text keeps its save newline mode in two bits (`newline`: 0 CR LF, 1 CR, 2 LF) and its
// code in `code` (0: none, saved in the internal form). Inside, lines end as the text's own
// line break whatever the file had.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;

// Newline codes: packed identifiers of "CRLF", "LF" and "CR".
enum : uint32_t { EOL_CRLF = 163734, EOL_LF = 438, EOL_CR = 126 };

// Keys of the dialog record.
enum : uint32_t {
    CODEREC_CODE = 399,
    CODEREC_NEWLINE = 438,
    CODEREC_LOAD = 579352,          // "LOAD": reload from the file
    CODEREC_CODEONLY = 195547073,   // set the code without offering a reload
};

// Flags of dlg_code_choose.
enum : int { CODEDLG_CODES = 0x100, CODEDLG_NEWLINES = 0x200 };
// Flags of text_reload_code.
// RELOAD_IFVALID: the file's bytes must read in the code, else the text keeps its code (UTF-8
// is the code checked).
enum : int { RELOAD_FILE = 1, RELOAD_ASK = 2, RELOAD_IFVALID = 4 };

// View ids of the dialog's lists.
enum : int { CODEDLG_ID_CODES = 30202, CODEDLG_ID_NEWLINES = 30203, CODEDLG_ID_LOAD = 30204 };

// The line end of the first 8,192 bytes: EOL_CRLF, EOL_LF, EOL_CR, or, when they hold no line
// end, the text type's setting (2 CR LF, 1 and 3 LF; an EPUB text LF); 0 when nothing decides.
uint32_t text_detect_eol(HTEXT t);
// A new text whose lines are the content cut at CR (EOL_CR: an LF right after the CR belongs to
// it, other LFs are dropped) or at LF (EOL_LF: CRs are dropped), each cut a line break of the
// copy; null for another code or when memory runs out.
HTEXT frame_conv_newlines(HTEXT t, uint32_t code);
// The copy a file's bytes get as they are loaded: as frame_conv_newlines, but nothing is
// dropped (a CR text keeps its LFs, an LF text its CRs), so that a save writes the file's
// bytes back unchanged.
HTEXT frame_load_newlines(HTEXT t, uint32_t code);
// The load's change made in the text itself, for a text no one watches (text_quiet) but for its
// line table, which is made again, as a load fills it: no copy of the document. False, the
// text unchanged, when it is watched or memory runs out.
bool frame_widen_newlines(HTEXT t, uint32_t code);
// A new text whose CR LF line breaks are single CR bytes (EOL_CR) or LF bytes (EOL_LF), as a
// save writes them; a lone CR or LF stays, and so does a last line without a break. Null for
// another code or when memory runs out.
HTEXT text_raw_newlines(HTEXT t, uint32_t code);

// Sets the text's code; RELOAD_FILE reads the file again and decodes it from the code,
// RELOAD_ASK first asks when the text is modified. 1 when the code was set (and reloaded), 0
// when it was refused or the bytes do not read in it.
int text_reload_code(HTEXT t, uint32_t code, int flags);

// The shared dialog over the record (keys CODEREC_*): CODEDLG_CODES shows the code list,
// CODEDLG_NEWLINES the newline list. 1 on a confirmed choice, the record filled; 0 otherwise.
int dlg_code_choose(HTEXT t, const char* title, HTEXT rec, int flags);
// Applies a confirmed choice of the record.
int text_apply_newline(HTEXT t, HTEXT rec);
int text_apply_code(HTEXT t, HTEXT rec);
// "文字コード" (flag 1: code only), "改行コード" and "文字コード・改行コード": 1 when the user
// confirmed and the choice was applied.
int frame_code_dialog(HTEXT t, int flags);
int frame_newline_dialog(HTEXT t);
int frame_code_newline_dialog(HTEXT t);
