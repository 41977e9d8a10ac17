// What the message frames ask of modules that are not built yet.
#pragma once

struct tagTEXT;
typedef tagTEXT* HTEXT;

// 1 when the text was generated as HTML by the system's own conversion; there is no HTML
// conversion yet: 0.
int html_is_generated(HTEXT t);
