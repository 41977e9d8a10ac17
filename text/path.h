// Paths and the path schemes.
//
// A path is a text or a string in field form: a string ends at its first NUL, TAB, CR or
// LF; a text stands for the TAB field that holds its cursor. Operations that only read a
// path take either; operations that change one take a text (given anything else they
// answer 0 and change nothing). "/" and "\" are both separators; every scan steps by
// whole characters, so the trail byte 0x5C of a double-byte character is never one.
//
// Schemes: "qk://" names the application's read-only resources, "qkcfg://" the per-user
// configuration folder, "file://" a file (relative names lie in the document folder);
// "icloud://" paths are passed on to the file layer. Other "name://" forms ("null://",
// "rc://help") are no schemes: they pass through unchanged and name no file.
// path_to_native resolves a path into the native UTF-16 form the file layer opens. Names
// under "qk://" and "qkcfg://" stay inside their folders: ".." steps cannot climb out.
//
// Known places: the configuration folder (cfg_folder_current), the application folder
// "vorevovo" inside it, Documents, Desktop, and the document folder of the settings.
#pragma once
#include <cstddef>
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;

// Kinds of path_kind (packed identifiers).
enum : uint32_t {
    PK_NONE = 10513346,     // null, empty or nothing there
    PK_PATTERN = 608519,    // holds "*" or "?"
    PK_FOLDER = 388556550,
    PK_MAILBOX = 16944,     // a folder whose name ends ".mbx"
    PK_FILE = 292037,
};

// Places of path_folder_by_id and path_classify (packed identifiers).
enum : uint32_t {
    PF_APP = 854,
    PF_CONFIG = 1004598,
    PF_DOCUMENTS = 23007135,
    PF_DESKTOP = 193799,
    PF_DOCFOLDER = 940484,
    PF_STOREDDOC = 25348,
    PF_MAILTEMP = 618665,
    PF_PROGRAMS = 977972167,  // places this platform does not have
    PF_STARTUP = 1182520384,
    PF_CFGPARENT = 29070799,  // the folder that holds the configuration folder
};

constexpr uint32_t PATH_CLOUD_WORD = 549814504;  // the packed scheme word of cloud paths

// ---- Tests and parts ----

int path_is_sep(uint32_t c);
int path_is_empty(const void* p);
// 0 when relative; 1 for a leading "/"; for a scheme path ("name://") the offset of its
// ":" plus 2 (a truth value for callers).
int path_is_absolute(const void* p);
int path_has_scheme(const void* p);
// The drive of a path in the drive-letter form ("C:" followed by nothing, "\\" or "/"): its
// number from 1 for "A", with "C:\" written to root (4 bytes) when given; 0 for any other path,
// which has no drive on this system.
int path_drive_info(const void* p, char* root);
// The cloud root exactly, or a path of one character.
int path_is_root(const void* p);
// "\\server", "\\server\" and "\\server\share".
int path_is_unc_root(const void* p);
int path_is_dots(const void* p);
// The file-name part: after the last separator, else after a drive prefix; the field's
// end when the path ends with a separator. A text's cursor moves there too.
const char* path_filename(const void* p);
// The next separator of the field, null when none.
const char* path_next_sep(const char* s);
// The extension's "." (the last dot of the file-name part, cancelled by a later ":"), or
// the field's end. A text's cursor moves to the dot, or to its line's end.
const char* path_ext(const void* p);
// 1 when the extension (ext with its dot) matches, ASCII case ignored; an empty or null
// ext matches a path without extension.
int path_ext_is(const void* p, const void* ext);
int path_compare(const void* a, const void* b);
// 0 when the first n bytes match by characters: separators of either kind alike, ASCII
// case ignored.
int path_ncmp_sep(const void* a, const void* b, size_t n);
// 0 when the path starts with the folder's first n bytes (ASCII case ignored) and its byte
// n is no word byte (letter, digit, "$", "_"); nonzero otherwise.
int path_prefix_match(const void* path, const void* folder, size_t n);
// For "0:\" and a name: the name's packed identifier, and through len 3 plus the length of
// its run of letters, digits, "$" and "_". 0 for any other path.
uint32_t path_virtual_id(const void* p, int* len);
uint32_t path_kind(const void* p);

// ---- Changes (on the field at the text's cursor) ----

int path_set_root(HTEXT t);
// Flag 1: appends "/" unless the path ends with a separator. Flag 1 clear: removes one
// trailing separator, but not one that follows another separator ("//", "icloud://") or,
// with flag 2, the third character ("C:/"). 1 when changed; the cursor ends at the end.
int path_end_sep(HTEXT t, int flags);
// Joins p onto t and normalises: an absolute p replaces t, a p starting with "\" keeps
// t's drive, else p replaces t's file-name part. A null p cuts the file-name part.
int path_join(HTEXT t, const void* p);
int path_join_copy(HTEXT t, const uint16_t* wide);
// Cuts the file-name part, then the trailing separator; 1 when the path got shorter.
int path_parent(HTEXT t);
// Resolves "." and ".." steps that end in a separator; the cursor returns to the start.
int path_normalize(HTEXT t);
int path_set_ext(HTEXT t, const void* ext);
int path_add_ext(HTEXT t, const void* ext);
// Every "\" of the field becomes "/", in place (a text's bytes or a string's).
void path_to_slashes(void* p);
// The filer's step to a parent: an empty line, or "ce://", gets a "/". 1 when done.
int path_fix_root(HTEXT t);

// ---- New texts and strings (the caller releases them) ----

// The relative path from a folder or file to a path; "..\" steps. Null for null.
HTEXT path_relative(const void* from, const void* to);
// Native UTF-16 path (mem_free) with the schemes resolved; null for null.
uint16_t* path_to_native(const void* p);
HTEXT path_resolve(const void* p);
// The full form of a native path: a relative one is joined onto the process's current
// folder, "." and ".." steps (the last one too) and repeated separators go. A path with a
// scheme, an empty one, or a relative one when the current folder is unknown comes back as
// it is. Null for null.
HTEXT path_full(const void* p);
uint16_t* path_to_native_room(const void* p, int extra);

// ---- Places ----

HTEXT path_app_folder();  // with a trailing "/"
// 0 Documents, 1 or 2 Desktop (made when missing, no trailing separator); else null.
HTEXT path_special_folder(int n);
HTEXT path_folder_by_id(uint32_t id);
// PF_DOCUMENTS, PF_DESKTOP or PF_CFGPARENT for a path inside that folder, else 0; len gets
// the folder path's length (for PF_CFGPARENT plus 1 when a separator follows it).
uint32_t path_classify(const void* p, int* len);
HTEXT path_drive_list();  // null: no drives here
// Free space of p's drive: the low 32 bits, and with flag 1 the high 32 bits above them,
// without it -1 when the value needs more than 32 bits. 0 when the query fails.
int64_t path_disk_free(const void* p, int flags);
void path_cleanup();
void path_prepare(const void* p);
int path_refused(const uint16_t* native);

// ---- Matching ----

// Wildcards "*" and "?" without backtracking; ASCII case ignored.
int path_wildmatch(const void* name, const void* pattern);
// Any pattern of a ";"-separated list; at most 39 bytes of each count.
int path_wildmatch_list(const void* name, const void* list);
// A pattern starting with "(" is a regular expression; else a list. 0 when either is null.
int path_match(const void* name, const void* pattern);
