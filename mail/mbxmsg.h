// Message access through list lines: reading a message (whole, header or body), moving it
// into an own file for editing, writing an edited message back, deleting it, and filing an
// own-file message back into a month file when its text is released. Also the list-line
// lookups they need (the item path of a line, the caret target beside a line).
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;

// Flags of mbx_message_io.
enum : uint32_t {
    MIO_HEADER = 1,
    MIO_BODY = 2,
    MIO_VERIFY = 4,
    MIO_OWN = 0x100,      // move into an own file and read it
    MIO_DELETE = 0x300,
    MIO_KEEP = 0x400,     // read with write access, keep the file open for a write-back
    MIO_WRITE = 0x800,    // write back through the kept handle
    MIO_INPLACE = 0x1800,
    MIO_LOAD1 = 0x2000,
    MIO_PATH = 0x4000,    // the message file path from the request record (654953)
    MIO_PREVIEW = 0x10000,
};
// Properties of the request record.
enum : uint32_t {
    MREQ_HANDLE = 292037,
    MREQ_PATH = 10732649,
    MREQ_FILE = 654953,
    MREQ_INPLACE = 16944,
    MREQ_OWNFILE = 16926,
    MREQ_FILELINE = 15775116,
};

int mbx_message_io(HTEXT mbx, const char* line, HTEXT text, uint32_t flags, HTEXT req);
int mbx_read_message(HTEXT mbx, const char* line, HTEXT text, int part);
int mbx_open_message(HTEXT mbx, const char* line, HTEXT text, uint32_t flags);
HTEXT mbx_open_message_new(HTEXT mbx, const char* line);
int mbx_rewrite_message(HTEXT mbx, const char* line, HTEXT edited, uint32_t flags);
int mbx_store_message(HTEXT mbx, HTEXT text);
int mbx_delete_message(HTEXT mbx, const char* line);
// The text release of an own-file text (mode 1 files it back, mode 2 discards it).
void mbx_own_file_release(HTEXT text, int discard);
int mbx_save_own_message(HTEXT text, HTEXT mbx);
int mbx_drop_own_file(HTEXT text, HTEXT mbx);

// New text: the path in a field 3 "<" base-36 "-" path ">" ("/" for an empty path); null
// for any other field 3.
HTEXT mbx_line_fileref_path(const char* line);
// New text: the path of the line's item (the current line when null); null when none.
HTEXT mbx_line_path(HTEXT mbx, const char* line);
// Sets the caret target to the line after the given one (the one before on the last line).
int mbx_target_neighbour(HTEXT mbx, const char* line);
