// The address book as a list object: one line per entry of the book's file, stamped with the
// entry's checksum and line number so that edits go back line by line, and entry records of
// named fields for the callers.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;

enum : uint32_t {
    ADRBK_ID = 1889651,
    ADRBK_Q_ADD = 1444,
    ADRBK_Q_GET = 9272,
    ADRBK_Q_SET = 24824,
    ADRBK_Q_SEARCH = 1157325524,
    ADRBK_C_SORTNAME = 32870530,
    ADRBK_C_SORTMAIL = 1182699840,
    ADRBK_C_DELETE = 250829861,
    ADRBK_OP_ADD = 1444,
    ADRBK_OP_EDIT = 238808,
    ADRBK_F_FLAG = 295531,
    ADRBK_F_EXT = 7364,
    ADRBK_F_PATTERN = 9006240,
};

// The sum of the bytes of 32 and above.
uint32_t addr_checksum(const char* p, int64_t n);
HTEXT addr_obj_new();
HTEXT addr_load_list();
HTEXT addr_load_file();
intptr_t addr_obj_proc(HTEXT t, uint32_t msg, uint64_t wparam, intptr_t lparam);
int addr_command(HTEXT t, uint32_t cmd);
HTEXT addr_line_to_record(const void* line);
HTEXT addr_record_to_line(HTEXT rec);
int addr_put_record(HTEXT list, HTEXT rec, uint32_t op);
int addr_update_file(HTEXT list);
int addr_write_line(HTEXT file, const void* line);
