// temporary: built by html/snip. The snippet entries the HTML editing commands call, declared as
// html/snip.h declares them; html/snip.h itself cannot be included beside the window headers yet
// (its HWND typedef differs from base/inert.h's).
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;

int64_t snip_find_tag(HTEXT text, int64_t at);
int snip_expand(HVIEW view, HTEXT source, int flags);
int snip_in_braces(HVIEW view);
