// Protected documents: the "text-header:" line, its PASSWD item and the password command.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;

// The version of the header line the text begins with (at least 1), 0 without one.
int tobj_headerver(HTEXT t);
// The PASSWD item of the text's header line, 0 without a header; the cursor stays.
int tobj_isprotected(HTEXT t);
// Sets, changes or removes the document password through the password dialogs; 1 when the
// password was set or removed, 0 otherwise. The default procedure runs it for TC_PASSWORD.
int tobj_setpassword(HTEXT t);
