// The built-in colour-rule sets: the standard set "標準" and one set per built-in language,
// written as ordinary rule lines into the records of the colouring kind.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;

// Flag of syn_builtin_def: write at the record's cursor as it stands.
constexpr int SYNDEF_ATCURSOR = 0x100;

// Writes the factory rules of the language into the record's body, one line each: at
// the start of its body, or after a new empty line ending a record without one, unless
// flags has SYNDEF_ATCURSOR. A language without rules of its own gets the highlight rule.
void syn_builtin_def(HTEXT record, uint32_t language, int flags);
// Appends the factory records to the list: the standard record "標準", then one record
// per language under syn_type_id. 1.
int syn_factory_sets(HTEXT set, HTEXT list);
