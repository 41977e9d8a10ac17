// Message boxes of the window layer.
#pragma once

// Shows a message box with the formatted text and a single OK button; returns when it is
// closed. Until the window layer's dialogs exist the text goes to the trace instead.
void msgbox_ok(const char* fmt, ...);
