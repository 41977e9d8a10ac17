// File utilities: what the system calls instead of the Windows-style file layer.
//
// Paths are texts or strings (their field), resolved through path_to_native; handles are
// FILEREC handles of the file layer, -1 on failure, closed with file_close. Every call
// given a null or -1 handle answers 0.
//
// Replacing a file is atomic: file_open_ex and file_create on an existing local file
// write into a fresh hidden file beside it (same mode and owner), and file_close flushes
// it and renames it over the old one. A write that failed, or a flush or close that
// failed, leaves the old file as it was and file_close answers 0. The old file stays
// locked by the handle until then, so lock conflicts work as with an in-place open.
// Files with several hard links, files whose owner cannot be kept and files in folders
// where nothing can be made keep their inode: the new content is written to a private
// file (beside the old one, else in the temp folder), and only when it is whole and
// flushed is it copied into the old file, whose content is saved first and copied back
// when that copy fails. Should even that fail, both files are kept and the trace names
// them.
//
// Inserting and removing bytes inside an open file are in-place edits (huge documents
// are saved that way). They never cut a file after a failed move, reserve the space of
// an insertion before moving anything, stop at the first failed read or write and then
// answer 0.
#pragma once
#include <cstdint>
#include <string>

#include "text/winfile.h"

struct tagTEXT;
typedef tagTEXT* HTEXT;

// The switch the handle functions ask first; it is never on.
inline int file_layer_off() { return 0; }

// The native UTF-8 form of a path in the internal code, as the system opens it; "" when the
// path does not resolve.
std::string file_native_utf8(const void* path);

// ---- Open and close (access and share as for CreateFile) ----

// An existing file.
HANDLE file_open(const void* path, uint32_t access, uint32_t share, void* ignored);
// A missing file is created, an existing one emptied (flag 0 or 1: the same outcome).
HANDLE file_open_ex(const void* path, uint32_t access, uint32_t share, void* ignored, int flag);
HANDLE file_create(const void* path, uint32_t access, uint32_t share, void* ignored);
// Fails when the file exists.
HANDLE file_create_new(const void* path, uint32_t access, uint32_t share);
// Closes the handle; for a replacing handle first puts the new file in place. 1, or 0 when
// anything failed (a replaced file then keeps its old content).
int file_close(HANDLE h);
// Marks a replacing handle failed, as a failed write does: its close then leaves the old
// file as it was and answers 0. Other handles are left alone.
void file_mark_failed(HANDLE h);
// Starts putting what was written so far on the disk without waiting for it, so that the
// flush of the close finds less left to do; 1 when started.
int file_flush_start(HANDLE h);

// ---- Reading, writing, positions ----

uint32_t file_read(HANDLE h, void* buf, uint32_t n);         // the count read
uint32_t file_write(HANDLE h, const void* bytes, uint32_t n);  // the count written; 0 bytes cut nothing
int file_read_handle(HANDLE h, void* buf, uint32_t n, uint32_t* count, void* ignored);
int file_write_handle(HANDLE h, const void* bytes, uint32_t n, uint32_t* count, void* ignored);
// Cuts the file at the position; 1 on success.
int file_truncate(HANDLE h);
// The last write time; 1 on success.
int file_set_time(HANDLE h, const FILETIME* write);
uint32_t file_seek(HANDLE h, uint32_t offset);     // absolute; the new position
uint32_t file_seek_cur(HANDLE h, int32_t offset);  // relative; the new position
uint32_t file_rewind(HANDLE h);                    // 0
uint32_t file_seek_end(HANDLE h);                  // the size's low 32 bits
uint32_t file_seek_from(HANDLE h, int32_t offset, int32_t* high, uint32_t origin);  // SetFilePointer
// 64-bit positions; -1 when the position could not be moved there.
int64_t file_seek64(HANDLE h, int64_t position);
int64_t file_seek_cur64(HANDLE h, int64_t offset);
int64_t file_seek_end64(HANDLE h);  // the size
int64_t file_tell64(HANDLE h);

// ---- Whole files and folders ----

// 1 when the path exists, with its first entry in *fd (may be null). "X:" counts as a
// folder; a pattern counts as existing when its folder can be listed.
int file_stat(const void* path, FINDDATA* fd);
int file_is_dir(const void* path);
int file_is_file(const void* path);
// The path in its native form checked through the file layer: 1 when something is there.
int file_native_check(const void* path);
// The path in its native form handed to the platform's file-provider call, which has no
// counterpart here: always 0, whatever the path.
int file_native_stub(const void* path);
int file_mkdir(const void* path);       // one folder
int file_ensure_dir(const void* path);  // 1 when it is a folder afterwards; 0 for a file in the way
// Every missing folder of the path; 1 when the whole chain exists afterwards.
int file_mkdir_all(const void* path);
// A folder with all its contents; 0 for anything that is no folder and for the root.
int file_remove_folder(const void* path);
int file_delete(const void* path);
// Copies content, times and mode; an existing destination is replaced atomically. A new
// destination appears only whole: the copy goes to a hidden work file beside it, named as a
// replacing handle's fresh file but after the source (".<source name>.<pid>-<n>~"), is
// flushed and then linked under the name. With failIfExists a name that was taken meanwhile
// is never overwritten (0). Onto the same file (file_same) nothing is done: 1.
int file_copy(const void* from, const void* to, int failIfExists);
// Removes the fresh files of the path's name in its folder (and in the folder of the file a
// symbolic link names) that a killed writer left: ".<name>.<pid>-<n>~" regular files of
// this user whose writer process is gone. A live writer's files stay. The path itself need
// not exist. Returns the count removed.
int file_drop_leftovers(const void* path);
// 1 when the two paths name one file (file_same_native on their native paths).
int file_same(const void* a, const void* b);
// An exclusive flock on an open descriptor, retried every step_ms while another process holds
// it, for about wait_ms in all. 1 when held; 0 on timeout or any other failure.
int file_lock_wait(int fd, int wait_ms, int step_ms);
int file_move(const void* from, const void* to);  // 0 when to exists
int file_set_attributes(const void* path, uint32_t attributes);  // does nothing here: 0
// The first min(n, size) bytes, read under an exclusive lock; 0 when the file cannot be
// opened, also while another handle holds a lock on it.
uint32_t file_read_head(const void* path, void* buf, uint32_t n);

// Free space of the drive that holds the path, in bytes: flag 0 the low 32 bits (0xFFFFFFFF
// from 4 GiB up), flag 1 the high 32 bits; 0 when the path does not resolve or the query fails.
uint32_t file_disk_free(const void* path, int flag);

// ---- Listings ----
// A listing handle is a FINDREC or, for a cloud folder, a listing text: lines of name,
// TAB, the size or "dir", TAB, the date "YYYY-MM-DD hh:mm:ss +0000"; the cursor on the
// current entry.

// A listing handle with the first entry in *fd, or -1.
HANDLE file_find_first(const void* path, FINDDATA* fd);
int file_find_next(HANDLE h, FINDDATA* fd);  // 1, or 0 at the end
int file_find_close(HANDLE h);               // 1
int file_find_is_listing(HANDLE h);          // 1 for a listing text
// Fills *fd from a cloud listing line (a string, or a text's cursor line).
void file_find_from_line(const void* line, FINDDATA* fd);
int file_find_dots(const FINDDATA* fd);  // 1 ".", 2 "..", else 0
int file_find_is_dot(const FINDDATA* fd);  // 1 for a folder named "."
// New text: the path with the entry's name joined on (give a folder with a trailing "/").
HTEXT file_find_path(const FINDDATA* fd, const void* path);

// ---- Temporary files ----

// New text: "temp/" in the configuration folder, made when missing.
HTEXT path_temp_folder();
// New text: the path of a new empty file in the temp folder named by a number and the
// suffix. Null when no file could be made or the suffix holds a "/".
HTEXT file_temp_create(const uint16_t* suffix);
HTEXT file_temp_name();                         // suffix ".tmp"
HTEXT file_temp_create_for(const void* suffix);  // a text or string suffix; null: ".tmp"
// The same with the name starting with a prefix (a text or string, or null) and ending ".tmp".
HTEXT file_temp_path(const void* prefix);
// The registry of temporary copies is never filled here: null.
const char* file_temp_copy_of(const void* path);
void file_temp_cleanup();

// ---- Moving bytes inside an open file ----
// h is positioned at the place of the change; the position is restored afterwards.

// Removes n bytes; 1, or 0 when memory ran out or a move failed (the file is not cut then).
int file_remove_bytes(HANDLE h, uint32_t n);
int file_remove_bytes64(HANDLE h, int64_t n);
// Opens a gap of n bytes (holding the bytes that were there); 1 on success. Shows the
// percentage moved through the status popup while it moves.
int file_insert_gap64(HANDLE h, int64_t n);
int file_insert_gap(HANDLE h, uint32_t n);  // 4,096-byte steps, no progress

// Copies n bytes of `from`, starting at its offset `at`, to `to` at its position, which moves
// past them (the kernel copies where it can); 1 when all n went over. from's position stays.
int file_copy_range(HANDLE from, int64_t at, int64_t n, HANDLE to);

// ---- Folder-list object ----
// An object text whose data is a record text holding the folder pattern and the last
// listing.

enum : uint32_t {
    FL_PATTERN = 748520,  // TM_SETSTR / TM_GETSTR: the folder pattern
    FL_LIST = 579352,     // TM_COMMAND: list the pattern (lParam FL_LISTING: folders only)
    FL_LISTING = 5526,    // TM_GETTEXT: the last listing
};

HTEXT tobj_folderlist_new();
intptr_t tobj_folderlist_proc(HTEXT t, uint32_t msg, uint64_t wparam, intptr_t lparam);
