#include "mail/mbx.h"

// The mail store does not exist yet; nothing takes the text.
void mbx_text_closed(HTEXT, int) {}
