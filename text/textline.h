// Characters and lines of a text: pointers and buffer pieces, whole-character stepping,
// line starts and ends, line numbers, deleting lines and ranges.
// No line crosses a non-empty gap (its end starts a line), so every line scan stays in
// one buffer piece. Invalid arguments give the none value: -1 for positions, null for
// pointers, 0 for counts and flags.
// The usual loop over lines: text_rewind, work on the cursor's line, text_linedown
// until it returns 0.
#pragma once
#include <atomic>
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;

// Pointers and buffer pieces.
int64_t text_ptrphys(HTEXT t, const char* p);
char* text_physptr(HTEXT t, int64_t phys);
int64_t text_ptrlog(HTEXT t, const char* p);
char* text_contigptr(HTEXT t, int64_t log);
int64_t text_topphys(HTEXT t);
char* text_endptr(HTEXT t);
char* text_gapstartptr(HTEXT t);
char* text_gapstart_ptr(HTEXT t);  // its macro name
char* text_gapend_ptr(HTEXT t);
char* text_secondptr(HTEXT t);
int text_hasptr(HTEXT t, const char* p);
int text_ownsptr(HTEXT t, const char* p);  // its macro name
int text_notinside(HTEXT t, const char* p);
int64_t text_curphys(HTEXT t);
int64_t text_caretpos(HTEXT t);

// Characters.
int64_t text_chrstart(HTEXT t, int64_t phys);
char* text_chralign(HTEXT t, const char* start, const char* q);
int text_chralignc(HTEXT t);
int64_t text_prevchr(HTEXT t, int64_t a, int64_t b);
char* text_prevchrptr(HTEXT t, const char* p);
char* text_nextchrptr(HTEXT t, const char* p);
int text_prevchar(HTEXT t);
int64_t text_backspace(HTEXT t);
uint32_t text_chrcodeat(HTEXT t, int64_t phys);
uint32_t text_curchr(HTEXT t);
uint32_t text_prevchrcode(HTEXT t);
uint32_t text_codeclass(HTEXT t, uint32_t code);
uint16_t text_codehalf(HTEXT t, uint32_t code);
int text_iseolstr(HTEXT t, const char* p);
int text_isnlat(HTEXT t, int64_t phys);
int text_isnlptr(HTEXT t, const char* p);
int text_isnlcur(HTEXT t);
int text_nlbefore(HTEXT t, int64_t log);
int text_isbinary(HTEXT t);
// 1 when a character of the content is a control byte (below 0x20 or DEL) other than TAB,
// CR and LF; trail bytes of double-byte characters are never taken for one.
int text_hasctrl(HTEXT t);
int text_hasextchr(HTEXT t);
int64_t text_findextchr(HTEXT t, int64_t from, int64_t to);
int text_gotoextchr(HTEXT t);
int64_t text_extchrtoq(HTEXT t);

// Lines: physical positions unless the name says logical (bol, eolpos, ...log).
int64_t text_lineend(HTEXT t, int64_t phys);
int64_t text_nextlinepos(HTEXT t, int64_t phys);
int64_t text_prevlinepos(HTEXT t, int64_t phys);
int64_t text_bol(HTEXT t, int64_t log);
int64_t text_eolpos(HTEXT t, int64_t log);
int64_t text_nextlinelog(HTEXT t, int64_t log);
int64_t text_prevlinelog(HTEXT t, int64_t log);
char* text_bolptr(HTEXT t, const char* p);
char* text_eolptr(HTEXT t, const char* p);
char* text_nextlineptr(HTEXT t, const char* p);
char* text_prevlineptr(HTEXT t, const char* p);
int text_isbolat(HTEXT t, int64_t phys);
int text_isbolpos(HTEXT t, int64_t log);
int text_isbolptr(HTEXT t, const char* p);
int text_isendat(HTEXT t, int64_t phys);
int text_isendptr(HTEXT t, const char* p);
int text_iseofpos(HTEXT t, int64_t log);
int text_endsnl(HTEXT t);
int64_t text_linelenat(HTEXT t, int64_t phys);
int64_t text_curlinelen(HTEXT t);
int text_lastlineempty(HTEXT t);

// Cursor movement by lines.
int text_linedown(HTEXT t);
// text_linedown that stays inside the visible range: when the next line starts beyond its end,
// the cursor goes to the end of the line there (at most the range's end) and 0 is returned.
int text_linedown_ex(HTEXT t);
int text_lineup(HTEXT t);
int text_gotoeol(HTEXT t);
int text_setcurphys(HTEXT t, int64_t phys);
int text_back(HTEXT t, int64_t n);
int text_rewindbody(HTEXT t);
int text_gotoline(HTEXT t, int64_t n);

// Line numbers, 1-based.
int64_t text_linecount(HTEXT t);
// Number of times text_linecount walked a text line by line (texts without records or a
// usable line table): what a caller that must not rescan on every call can watch.
extern std::atomic<uint64_t> text_linecount_scans;
// LF bytes among the n logical bytes from log (the gap skipped); 0 outside the content.
int64_t text_countlf(HTEXT t, int64_t log, int64_t n);
// Whether an LF stands among them: the scan stops at the first.
bool text_haslf(HTEXT t, int64_t log, int64_t n);
// Whether a text's lines are LF-delimited only (no lone CR ends a line, no records), so that
// a count of lines moves with the LFs inserted and deleted.
bool text_lines_by_lf(HTEXT t);
int64_t text_linenum(HTEXT t, int64_t log);
int64_t text_curline(HTEXT t);
int64_t text_lineoffset(HTEXT t, int64_t n);
char* text_lineptrn(HTEXT t, int64_t n);

// Editing by lines and ranges; all through text_delete.
int64_t text_delrange(HTEXT t, int64_t p, int64_t q);
int64_t text_deleol(HTEXT t);
int64_t text_delbol(HTEXT t);
int64_t text_clearline(HTEXT t);
int64_t text_deltoend(HTEXT t);
int64_t text_delfield(HTEXT t);
int text_dellines(HTEXT t, int64_t n);
int text_moveline(HTEXT t, int flag);
int64_t text_addnlatlast(HTEXT t);

// Columns.
int64_t text_colclip(HTEXT t, int64_t n);
