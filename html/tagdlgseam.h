// What the tag dialogs ask of the snippet module before it is merged.
#pragma once

struct tagTEXT;
typedef tagTEXT* HTEXT;

// The start of the tag that holds at on its line, or null.
const char* snip_find_tag(HTEXT t, const char* at);
