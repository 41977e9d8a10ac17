// The Windows-style file, find and memory-block API over POSIX.
//
// Paths arrive as native UTF-16 strings (path_to_native) and go to the system as
// UTF-8. A handle is a FILEREC; the value -1 (INVALID_HANDLE_VALUE) means no handle, and
// every call given -1 or null does nothing and answers 0. A path in the cloud scheme
// ("icloud://") is never opened as a file: its content is held in memory as a text and
// read and written whole through the cloud layer when the handle opens and closes.
//
// Locks are advisory whole-file locks taken without waiting: an open that meets a
// conflicting lock, from this process or another, fails at once.
//
// The time conversions (time_init, GetLocalTime, FileTimeToSystemTime ...) and the
// SYSTEMTIME and FILETIME records live in base/datetime.h.
#pragma once
#include <cstddef>
#include <cstdint>

#include "base/datetime.h"
#include "base/wstr.h"

struct tagTEXT;
typedef tagTEXT* HTEXT;
typedef void* HANDLE;

inline HANDLE const INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1));

// Arguments of CreateFile, with the values of this emulation.
enum : uint32_t {
    GENERIC_READ = 1,
    GENERIC_WRITE = 2,
    // share: 0 asks for an exclusive lock, any other value for a shared one
    FILE_SHARE_READ = 1,
    // creation: the first of these bits that is set wins, in this order
    CREATE_NEW = 8,            // fails when the file exists
    CREATE_ALWAYS = 4,         // create or empty
    OPEN_ALWAYS = 0x20,        // create when missing
    TRUNCATE_EXISTING = 0x40,  // empty an existing file
    OPEN_EXISTING = 0,
};

// Origins of SetFilePointer.
enum : uint32_t { FILE_BEGIN = 0, FILE_CURRENT = 1, FILE_END = 2 };
// What SetFilePointer answers when the position cannot be moved.
constexpr uint32_t INVALID_SET_FILE_POINTER = 0xFFFFFFFFu;

// Attribute bits of the find data.
enum : uint32_t { FILE_ATTRIBUTE_READONLY = 1, FILE_ATTRIBUTE_DIRECTORY = 8 };

// Flags of FILEREC.
enum : uint32_t { FR_CLOUD = 1 };  // a cloud file held in memory

struct FILEREC {
    int32_t fd;      // POSIX descriptor of a local file
    uint32_t flags;  // FR_ bits
    HTEXT path;      // the path in UTF-8 (owned)
    HTEXT content;   // a cloud file's content; its cursor is the position, its modified
                     // flag says whether closing writes it back (owned)
};

// One directory entry; macro programs read it too, so the layout is fixed.
struct FINDDATA {
    uint32_t dwFileAttributes;  // FILE_ATTRIBUTE_ bits
    FILETIME ftCreationTime;    // 0
    FILETIME ftLastAccessTime;  // seconds since 1970 (UTC)
    FILETIME ftLastWriteTime;
    uint32_t nFileSizeHigh;
    uint32_t nFileSizeLow;
    uint32_t dev;   // device number
    uint32_t ino;   // file serial number, low 32 bits
    uint32_t mode;  // mode bits of the file status
    uint16_t cFileName[270];  // UTF-16, NUL-terminated, at most 255 units
};
static_assert(sizeof(FINDDATA) == 588);
static_assert(offsetof(FINDDATA, ftCreationTime) == 4 && offsetof(FINDDATA, ftLastAccessTime) == 12);
static_assert(offsetof(FINDDATA, ftLastWriteTime) == 20 && offsetof(FINDDATA, nFileSizeHigh) == 28);
static_assert(offsetof(FINDDATA, nFileSizeLow) == 32 && offsetof(FINDDATA, dev) == 36);
static_assert(offsetof(FINDDATA, ino) == 40 && offsetof(FINDDATA, mode) == 44);
static_assert(offsetof(FINDDATA, cFileName) == 48);

constexpr uint64_t FINDREC_MAGIC = 0x1234;  // tells a listing handle from a cloud listing text

// The handle of a folder listing.
struct FINDREC {
    uint64_t magic;       // FINDREC_MAGIC
    void* dir;            // the open directory stream (DIR*)
    HTEXT folder;         // the folder in UTF-8 with a trailing "/"
    HTEXT pattern;        // the wildcard pattern in the internal code ("*.*" given as "*")
    const char* patstr;   // the pattern's bytes
    int32_t single;       // 1: the listing describes one named file
};

// A movable memory block.
struct GMEMBLOCK {
    int32_t flags;  // the caller's
    uint32_t size;
    void* data;
};

enum : uint32_t { GMEM_NOBLOCK = 1, GMEM_ZEROINIT = 4 };  // flags of GlobalAlloc: GMEM_NOBLOCK gives none

// ---- Files ----

// A handle, or INVALID_HANDLE_VALUE.
HANDLE CreateFile(const uint16_t* path, uint32_t access, uint32_t share, void* ignored, uint32_t creation);
// At most n bytes from the position; the count read goes to *count. 1, or 0 on a read
// error or a bad handle.
int ReadFile(HANDLE h, void* buf, uint32_t n, uint32_t* count, void* ignored);
// n bytes at the position, or with n = 0 the file cut at the position; the count written
// goes to *count when given. 1, or 0 when the write or the cut failed.
int WriteFile(HANDLE h, const void* buf, uint32_t n, uint32_t* count, void* ignored);
// Moves the position from the start, the current position or the end; the offset is the
// signed low part, joined with *high when given, and the new position's high word is
// stored there. The new position's low 32 bits, INVALID_SET_FILE_POINTER when it cannot
// move, 0 for a bad handle.
uint32_t SetFilePointer(HANDLE h, int32_t offset, int32_t* high, uint32_t origin);
int SetEndOfFile(HANDLE h);
// Writes a changed cloud file back, releases the lock and the handle. Null and -1 give 0;
// 1, or 0 when the write-back or the close failed (the handle is released anyway).
int CloseHandle(HANDLE h);
// Sets the write and access times (the creation time is ignored); a null time keeps its
// value. Cloud files: the write time only.
int SetFileTime(HANDLE h, const FILETIME* creation, const FILETIME* access, const FILETIME* write);

int PathFileExists(const uint16_t* path);
// 1 when both paths name one file: equal unit for unit, or the same device and inode
// (other spellings, "//" and "./", hard and symbolic links).
int file_same_native(const uint16_t* a, const uint16_t* b);
// Content, then times and mode bits. Onto the same file (file_same_native) nothing is done
// and the answer is 1, as the content is already there; 0 onto an existing file with
// failIfExists, or when a side cannot be opened or a chunk fails.
int CopyFile(const uint16_t* from, const uint16_t* to, int failIfExists);
// Gives `to` the access and write times (whole seconds) and the mode bits of `from`; local
// files only.
void file_copy_stamp(const uint16_t* from, const uint16_t* to);
// 0 when to exists; a copy and a delete across cloud and local storage (and across file
// systems); else a rename.
int MoveFile(const uint16_t* from, const uint16_t* to);
int DeleteFile(const uint16_t* path);
// A file, or a folder with all its contents; 1 when something was removed.
int file_remove_item(const uint16_t* path);
// One folder, 0755 (a cloud folder with its missing parents).
int CreateDirectory(const uint16_t* path);

// ---- Listings ----

// A FINDREC with the first entry in *fd (all zero when none matches), or -1.
HANDLE FindFirstFile(const uint16_t* path, FINDDATA* fd);
// 1 with the next matching entry, or 0 at the end (the find data is then all zero).
int FindNextFile(HANDLE h, FINDDATA* fd);
// 1, also for null; 0 for -1.
int FindClose(HANDLE h);
// Fills the find data (not the name) from the file status; 0 on success.
int stat_to_finddata(const char* utf8path, FINDDATA* fd);

// ---- Memory blocks ----

GMEMBLOCK* GlobalAlloc(uint32_t flags, uint32_t size);
void* GlobalLock(GMEMBLOCK* block);
int GlobalUnlock(GMEMBLOCK* block);
int GlobalFree(GMEMBLOCK* block);

// ---- Times ----

// Waits that long.
void Sleep(uint32_t ms);
// Times of a path in seconds; a null time keeps its value. 0 when the status cannot be
// read or the times cannot be set.
int file_set_times_native(const char* utf8path, const FILETIME* ignored, const FILETIME* access,
                          const FILETIME* write);
int file_get_times_native(const char* utf8path, FILETIME* ignored, FILETIME* access, FILETIME* write);

// ---- Strings of the emulation ----

int lstrcmpW(const uint16_t* a, const uint16_t* b);
// An optional "-" and decimal digits; no blanks are skipped; 0 for null.
int64_t str_atol_dec(const char* s);
// The value's decimal digits (with "-" when negative) and a NUL; the radix is ignored.
char* str_ltoa_dec(int64_t value, char* buf, int radix);

// ---- Path names for the system ----

// New text holding the UTF-16 path as UTF-8.
HTEXT path_from_wide(const uint16_t* path);
// New UTF-8 string (mem_free) of n units (-1: up to the 0 unit); a lone surrogate
// becomes U+FFFD. Null for null.
char* file_wide_to_utf8(const uint16_t* w, int64_t n);
// New 0-terminated UTF-16 string (mem_free) of n UTF-8 bytes (-1: up to the NUL); each
// byte of a broken sequence becomes U+FFFD. Null for null.
uint16_t* file_utf8_to_wide(const char* s, int64_t n);
