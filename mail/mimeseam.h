// Entries of the open and save dialogs that the attachment command calls.
#pragma once

struct tagTEXT;
typedef tagTEXT* HTEXT;

// The attachment prompt: a new text holding the chosen path, or null.
HTEXT prompt_attach_file(HTEXT owner);
