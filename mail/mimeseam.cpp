// The attachment prompt of the open and save dialogs is not there yet: it chooses nothing.
#include "mail/mimeseam.h"

HTEXT prompt_attach_file(HTEXT) { return nullptr; }
