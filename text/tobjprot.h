// Protected documents. A document may begin with a header line: "text-header:", a version
// and TAB-separated items in the one-line record form. The item PASSWD marks a protected
// document, stored with that first line in plain and the rest packed and scrambled with the
// key of the password the text keeps in `password` (memory only, never written in plain).
//
// The stored header line also carries PWCRC, the CRC-32 of the plain body, by which a wrong
// password is told from the right one; the text in memory never holds it. Forms written
// without it are told by the CR LF CR LF a correct decoding holds near its start (the
// header block ends with an empty line).
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;
typedef void* HANDLE;

enum : uint32_t {
    TOBJ_PASSWD = 970050352,     // the protection item; also the password field of the dialogs
    TOBJ_PWCRC = 27951483,       // the stored form's check item: the CRC-32 of the plain body
    TOBJ_FNAME = 10732649,       // the file-name field of the open dialog
    TOBJ_CANCELLED = 183735408,  // tobj_askpassword: the dialog was cancelled
};

// Modes of tobj_pwdialog.
enum { TPW_SET = 0, TPW_OPEN = 1, TPW_CONFIRM = 2 };

// Modes of tobj_decode.
enum { TDC_INPLACE = 0, TDC_NEWTEXT = 1 };

// The bytes the check for a right password looks at.
constexpr int64_t TOBJ_CHECKSPAN = 32768;

// The notice of what a protected document supports, in the internal code; the save path
// shows it too when it switches a document's code.
extern const char TOBJ_MSG_LIMITS[];

// The version of a string that begins with "text-header:" (at least 1), else 0.
int tobj_hdrparse(const char* s);
// tobj_hdrparse of the text's first visible line.
int tobj_headerver(HTEXT t);
// The integer item id of the text's header line (REC_INT rules: a value beginning with a
// letter reads as its packed id); 0 without a header or without the item. The text is
// neither moved nor changed.
int32_t tobj_hdritem(HTEXT t, uint32_t id);
// Adds "text-header: 1.00" at the top: 0 when the text had a header; else the lines added,
// 1 (the header joins the field lines that open the text) or 2 (header and empty line).
int tobj_addheader(HTEXT t);
// The PASSWD item of the text's header line, 0 without a header; the cursor stays.
int tobj_isprotected(HTEXT t);
// The PASSWD item of the cursor's line when it begins with "text-header:", else 0.
int tobj_lineprotected(HTEXT t);
// 1 when CR LF CR LF occurs in the text's first TOBJ_CHECKSPAN bytes.
int tobj_decodecheck(HTEXT t);
// Decodes the body after the first line with the password (a string's first field or a
// text's field at its cursor); the body must match the check item, when there is one, which
// the first line then loses. TDC_NEWTEXT: a new work text of the first line and the
// decoded body; TDC_INPLACE: the text's own body is replaced and (HTEXT)1 answers. Either
// way the text given keeps a copy of the password. Null on any failure, the text unchanged.
HTEXT tobj_decode(HTEXT t, const void* password, int mode);
// The protected form of the text by its `password`: the header line with PASSWD set and
// the check item, then the packed block of the rest. With a file handle it is written there and (HTEXT)1 answers;
// without, a new work text holds it. Null on failure, and for a text that could never be
// opened again (no header line, or no empty line in the bytes the check looks at).
HTEXT tobj_encode(HTEXT t, HANDLE h);
// Unlocks a just-loaded protected text: first with the passwords of the documents open in
// the frames, then asking up to three times. 1 decoded, 0 not.
int tobj_unlock(HTEXT t);
// The open dialog, then the decode in place: 1 decoded, 0 wrong, TOBJ_CANCELLED.
int tobj_askpassword(HTEXT t);
// The password dialog over the record (its field TOBJ_PASSWD); 1 confirmed with a valid
// value (in TPW_SET also an empty one), 0 cancelled or rejected with a message.
int tobj_pwdialog(HTEXT rec, int mode);
// Sets, changes or removes the document password through the password dialogs; 1 when the
// password was set or removed, 0 otherwise. The default procedure runs it for TC_PASSWORD.
int tobj_setpassword(HTEXT t);
