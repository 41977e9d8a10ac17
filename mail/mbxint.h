// Helpers the mail store's files share: paths, whole-file reads and writes, base 36.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "mail/mbx.h"

namespace mbxi {

// A path argument (text or string, schemes resolved) in the internal code and natively.
std::string ipath(const void* path);
std::string native(const std::string& ipath);
// Lower-case base 36, zero-padded to width.
std::string b36(uint64_t v, int width = 1);
// Reads a base-36 word at p (up to end); false when none.
bool rd36(const char*& p, const char* end, uint64_t* v);

struct FSTAT {
    bool exists = false, dir = false;
    int64_t size = 0;
    int64_t mtime = 0;  // whole seconds since 1970
};
FSTAT fstat_of(const std::string& native);
bool read_all(const std::string& native, std::string* out);
// Writes the bytes under a hidden work name beside the file and renames it over the file,
// so readers see the old or the new content, never a part; mtime >= 0 sets the write time.
// sync: flushed to the disk before the rename (message files; an index is rebuilt when torn).
// guard: a locked descriptor of the file, whose size must still be guard_size at the rename
// (a writer that took no lock has changed it: the copy would lose its bytes).
bool write_replace(const std::string& native, const std::string& bytes, int64_t mtime, bool sync = true, int guard = -1,
                   int64_t guard_size = -1);
bool write_fd(int fd, const char* p, size_t n);
bool read_fd(int fd, std::string* out);
// A message as a month file's record: the marker line unless the text brings one, the text,
// and CR LF unless it ends with a line break.
std::string record_of(const char* p, int64_t n);

// Locks between processes and threads on a message file (flock, per open file): appends,
// marks and in-place writes take it shared, a rebuild that cuts and renames takes it
// exclusive. A wait longer than about 10 s fails rather than hangs.
// Locks fd (LOCK_SH or LOCK_EX) and checks that the name still names that file, since a
// rebuild may have renamed a new copy over it or removed it: 1 locked, 0 the file was
// replaced (left unlocked), -1 the lock failed.
int lock_file(int fd, const std::string& native, int how);
// Opens the file with the open flags and locks it (how 0: no lock), reopening a file that
// was replaced meanwhile; the descriptor, or -1 with errno set.
int open_locked(const std::string& native, int oflags, int how);
std::string tstr(HTEXT t);
// Lines without their line ends; a text replaced by bytes (its cursor kept within it);
// field n (from 1) of a tab-separated line replaced, adding empty fields as needed.
std::vector<std::string> split_lines(const std::string& s);
void set_text(HTEXT t, const std::string& s);
void set_field(std::string* l, int n, const std::string& v);
// The hidden work name of a writer: ".mbxnew-<pid>-XXXXXX" in the folder.
std::string work_template(const std::string& native_folder);
// Creates the work file of a template (mkstemp) with the mode of the file like (native name)
// when it exists, else with the mode a new file gets; the descriptor or -1.
int make_work_file(std::string* tmpl, const std::string& like);
// Removes a dead writer's work file of that name in the folder (none of a live writer).
void drop_leftover(const std::string& native_folder, const std::string& name);
// The index beside a message file: its extension (or its end) replaced by ".idx".
std::string idx_of(const std::string& path);
int64_t file_mtime_fd(int fd);
FILETIME ft_of(int64_t secs);
int64_t secs_of(const FILETIME& ft);
// Whole seconds since 1970 in local time, "%04d/%02d/%02d %02d:%02d:%02d".
std::string local_date(int64_t secs);

}  // namespace mbxi
