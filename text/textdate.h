// Dates of texts and records.
#pragma once
#include <cstdint>

#include "base/datetime.h"

struct tagTEXT;
typedef tagTEXT* HTEXT;

// The field form of a text or string, with the current bias; 0 for null.
uint32_t time_parsetext(const void* x, FILETIME* out);
// Sets the record's "Date" header to the current time in mail form.
int rec_setdate(HTEXT rec);
