// Filer entries of the later mail packages: commands and the display style. Each does the
// least that is true today.
#pragma once
#include <cstdint>

struct FILERWND;

// The commands: none is taken (0), so the frame handles them.
int filer_command(FILERWND* fw, uint32_t cmd);
// The last command handed to filer_command (tests).
uint32_t filer_last_command();
int filer_focus_preview(FILERWND* fw, uint32_t cmd, int flag);
// The display style does nothing.
void filer_apply_style(FILERWND* fw);
