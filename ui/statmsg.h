// The status-message popup.
#pragma once

// Shows the formatted line in the status-message popup; null hides it. Nothing is shown
// until the popup exists.
void statmsg_printf(const char* fmt, ...);
