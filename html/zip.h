// ZIP archives held as texts: the whole archive file is the byte content of a text of its
// own class (`ZIPTEXT`), edited in memory and written back in one save. Only stored
// (method 0) and deflated (method 8) entries are read and written. Backup archives (".bk")
// are ZIP files without a central directory whose members carry a 12-byte extra field.
//
// Every field read from the bytes is outside input: names, extras, sizes, offsets and
// counts are checked against the bytes present before they are used, an entry whose data
// would run past the end is refused, and inflating stops at the size a header states.
// Entry names are written in UTF-8 (flag bit 11 set when a name is not plain ASCII); a
// name never becomes a path outside its archive.
//
// The entry list is a work text with one line per entry, names in the internal code:
// from the central directory (when the last 22 bytes are an end record) "name TAB
// offset"; else from walking the local headers "name TAB offset TAB date" ("%yt", the DOS
// time as local time), and in a backup archive with a 12-byte extra also "TAB size,low,
// high". Field 2 is the local header's offset. The list belongs to the archive: it is kept
// until the bytes change and must not be released by its callers. Its cursor is the
// selected entry.
#pragma once
#include <cstdint>
#include <string>

struct tagTEXT;
typedef tagTEXT* HTEXT;

enum : uint32_t {
    ZIP_LOCALSIG = 0x04034B50,
    ZIP_DIRSIG = 0x02014B50,
    ZIP_ENDSIG = 0x06054B50,
    ZIP_DESCSIG = 0x08074B50,
};
enum : int {
    ZIP_LOCALSIZE = 30,
    ZIP_DIRSIZE = 46,
    ZIP_ENDSIZE = 22,
    ZIP_BKEXTRA = 12,  // extra field of backup members: u32 size, u32 file time low, high
};
// Flags of the archive (zip_flags).
enum : uint8_t {
    ZIPF_BACKUP = 1,  // backup archive: no central directory, extras listed
    ZIPF_WRITE = 2,   // opened for writing
};
// Flags of zip_extract.
enum : int {
    ZX_XMLLINES = 1,  // XML content as indented lines
    ZX_KEEPNAME = 2,  // the output keeps its own name (reloading a text)
};

// Messages of the archive object (ids of TM_COMMAND, TM_QUERY, TM_GETTEXT and TM_SETSTR).
enum : uint32_t {
    ZM_DROPDIR = 6988,             // command: zip_drop_directory; 1
    ZM_WRITEDIR = 5618849,         // command: zip_write_directory
    ZM_NOP = 343576524,            // command: 0
    ZM_ADDTEXT = 1444,             // query: append the text as its file would be saved
    ZM_ADDRAW = 67374194,          // query: append the text's content as it stands
    ZM_EXTRACT = 579352,           // query: extract the selected entry into the text
    ZM_EXTRACTXML = 750840420,     // query: the same, XML as indented lines
    ZM_REPLACE = 1296852197,       // query: replace the text's entry by its content
    ZM_LIST = 5526,                // get text: the entry list; set str: select an entry
    ZM_RELIST = 198942,            // get text: the entry list rebuilt from the bytes
};

// ---- Archives ----

// An empty archive text (also the constructor of text-object kind 34036); null without
// memory.
HTEXT zip_new();
// An archive text holding the file's bytes; a missing file gives an empty archive that
// saves to the path. Null when the file cannot be read.
HTEXT zip_open_file(const void* path);
// The same, marked as a backup archive.
HTEXT zip_open_backup(const void* path);
// The same, opened for writing: a missing file is created empty first.
HTEXT zip_open_for_write(const void* path);
uint8_t zip_flags(HTEXT zip);

// ---- Entries ----

// The entry list (cached until the bytes change through these functions) and the list
// rebuilt from the bytes now, which is what to take after editing the bytes directly.
HTEXT zip_entrylist(HTEXT zip);
HTEXT zip_member_list(HTEXT zip);
// 1 with the list's cursor on the entry whose name equals the name (a text's field or a
// string) as a path: ASCII case ignored, "\" equal to "/"; 0 with the cursor unchanged.
int zip_select_entry(HTEXT list, const void* name);
// The entry name as a path that stays inside its archive: "/" between steps, empty, "."
// and ".." steps dropped ("../../a\b" gives "a/b").
std::string zip_confine_name(const std::string& name);
// Extracts the selected entry into out (ZX_ flags); 1, or 0 when there is no entry
// there, its data does not fit the bytes, its method is neither 0 nor 8 (the raw bytes
// stay) or it does not inflate.
int zip_extract(HTEXT zip, HTEXT out, int flags);
// Appends an entry: date from datesrc's file time (now when it has none), content a text
// or string, name the first field of a text or string, extra a text or null. Deflated
// when that is smaller. 1, or 0 with the archive unchanged.
int zip_add_entry(HTEXT zip, HTEXT datesrc, const void* content, const void* name, HTEXT extra);
// Appends a backup member: the content text's bytes under its name (zip_name_of_text),
// extra = the size (the source's length with sizeflag, else the size of the source's file,
// 0 when there is none) and the source's file time.
int zip_add_member(HTEXT zip, HTEXT content, HTEXT source, int sizeflag);
// Replaces the named entry's data in place (later entries move; the directory must be
// written again), or appends a new entry when the name is not there. 1, or 0.
int zip_replace_entry(HTEXT zip, HTEXT datesrc, const void* content, const void* name);
// Renames the entry whose local header starts at the archive's cursor; its extra and data
// stay. 1, or 0 when no local header starts there.
int zip_rename_member(HTEXT zip, const void* newname);

// ---- Directory ----
// The local entries are walked from the start; the walk ends cleanly at the end of the
// bytes or at a directory or end record. It cannot step over an entry whose data runs
// past the end, nor over one written with a data descriptor whose size is known neither
// from its header nor from a directory.

// Cuts the directory and end record so that entries can be appended; a backup archive
// only moves its cursor to the end. 1, or 0 (nothing cut) when the walk did not end
// cleanly.
int zip_drop_directory(HTEXT zip);
// Cuts everything after the last entry the walk reached, in every case; 1 when it ended
// cleanly.
int zip_cut_directory(HTEXT zip);
// Writes a new directory and end record after the last local entry (none for a backup
// archive: 1). 0 with nothing changed when the walk did not end cleanly or the archive
// needs more than 65,535 entries or 4 GB.
int zip_write_directory(HTEXT zip);

// ---- Texts of archives ----

// The bytes saving the text would write (its code and newline applied), or the text with
// a new reference. The caller releases it.
HTEXT zip_text_bytes(HTEXT t);
// New text: the entry name for a text: its file name (the base name when the path is
// absolute) with "\" turned into "/".
HTEXT zip_name_of_text(HTEXT t);
// New text: the text's path relative to its container archive (its entry name); null
// when the text has no container.
HTEXT zip_entry_path(HTEXT t);
// Reads the text's entry again from its container (or, when the text's property record
// says so, from the archive bytes the text itself holds); the undo log is emptied. 1, or 0
// (a message box when the entry is missing).
int zip_reload_entry(HTEXT t);
// Saves the text into its container archive and the archive to its file; 1 when saved.
int zip_save_entry(HTEXT t);

// The CRC-32 of ZIP and PNG (ISO 3309, reflected 0xEDB88320). The register starts at init
// (0xFFFFFFFF for a new CRC) and the result is the inverted register, so a CRC goes on
// over further bytes with ~result as init.
uint32_t crc32_update(const void* bytes, int64_t n, uint32_t init);

// The archive's procedure.
intptr_t zip_on_message(HTEXT t, uint32_t msg, uint64_t wparam, intptr_t lparam);
