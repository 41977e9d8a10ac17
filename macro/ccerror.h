// Diagnostics of the macro compiler: one trace line per message, the message table and
// the rule by which an error stops a compile.
#pragma once

const char* cc_error_text(int code);
void cc_print_error(const char* kind, int code);
void cc_error(int code);
// Not counted; returns the code for the caller to pass on.
int cc_macro_error(int code);
void cc_warning(int code);
// After a top-level declaration: 1 go on, 0 stop.
int cc_check_error(int code);
