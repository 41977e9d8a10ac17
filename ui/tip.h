// Guide tips.
#pragma once

// Shows a short guide tip; null hides it. Nothing is shown until tips exist.
void tip_printf(const char* fmt, ...);

// ---- Tests ----
// How many times tip_printf was called since the process started.
int tip_printf_calls();
