// Typed characters and input-method commits that reach a view as a view operation: property-list
// items, narrowing lists and Markdown take theirs first, the rest is typed input at the caret.
#pragma once
#include <cstdint>

struct tagDIZARO;
typedef tagDIZARO* HVIEW;

// The VIEWOP_INSERT_TYPED and VIEWOP_INSERT_IME branch of the view operation message; s is the
// NUL-terminated string (internal code). Always 0, the view operation's answer.
int64_t vcmd_viewop_typed(HVIEW v, uint32_t op, const char* s);
