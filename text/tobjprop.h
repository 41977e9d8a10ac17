// Built-in text properties (ids from TP_FIRST up): a text's own state by id, for plain and
// object texts alike. Ids without a row for the call live in the property record.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;

// The text's property record (`propflags` bit 14), or null when it has none.
HTEXT tobj_props(HTEXT t);
// The int and str rows of the built-in table, with the property record as fallback. The
// id must be built-in; the text not null.
int tobj_propsetint(HTEXT t, uint32_t id, intptr_t value);
intptr_t tobj_propgetint(HTEXT t, uint32_t id);
int tobj_propsetstr(HTEXT t, uint32_t id, const void* str);
const char* tobj_propgetstr(HTEXT t, uint32_t id);

// Kind ids of TP_DOCKIND and the `dockind` values they stand for; 0 when not in the table.
uint8_t tobj_dockindof(uint32_t kindid);
uint32_t tobj_dockindid(uint8_t dockind);
