// Copies of damaged or outdated settings files, kept before the file is cleared, and the
// repair of junk at the top of a settings file.
#pragma once
#include <cstdint>
#include <string>

struct tagTEXT;
typedef tagTEXT* HTEXT;

// Copies the file to "name.bak-YYYYMMDD-HHMMSS" in its folder (with "-2", "-3", ... when
// that name is taken). The copy's path (internal code), or "" when no copy could be made.
std::string cfg_copy_aside(const char* path);
// The notice line naming the copy ("" when there is none), internal code.
std::string cfg_copy_notice(const std::string& copy);
// How many bytes of a byte-order mark, NUL bytes and empty lines stand before the first line.
int64_t cfg_top_junk(HTEXT t);
// Deletes a byte-order mark, NUL bytes and empty lines before the first line of the text,
// and puts an empty header before a first record that has none; 1 when it changed the text.
int cfg_trim_top(HTEXT t);
