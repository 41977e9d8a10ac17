// The reference converters the tests compare the fast ones with: same arguments and
// results as code_decode and code_encode.
#pragma once
#include <cstdint>

#include "text/textconv.h"

struct tagTEXT;
typedef tagTEXT* HTEXT;

HTEXT code_decode_ref(const void* bytes, int64_t len, uint32_t code);
HTEXT code_encode_ref(const void* bytes, int64_t len, uint32_t code, uint32_t options);
