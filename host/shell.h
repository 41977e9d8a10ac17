// Services of the platform's shell: the user's folders, the time zone and the application's
// resources.
// Strings come back in the internal code.
#pragma once
#include <cstdint>
#include <string>

#include "text/services.h"

struct tagTEXT;
typedef tagTEXT* HTEXT;

// The home folder, "/" and a 0 unit into buf; the path is cut so that all three fit (at
// most size - 2 units of it). Units written without the terminator; 0 when size < 2.
int mac_home_folder(uint16_t* buf, int size);
// The same, in the shape of the Windows call it stands for (the folder id is ignored).
int mac_home_folder_w(int folder, uint16_t* buf, int size);

// The folders of the platform (the base layer's MAC_FOLDER_ kinds), without trailing separator.
// New text holding the folder; null for an unknown kind.
HTEXT mac_user_folder(int which);

// Local time zone in minutes west of UTC: the C library's standard-time offset. Any
// thread may call it.
int32_t mac_timezone();

// The field of a text or string as UTF-8; "" for null.
std::string mac_nsstring(const void* x);
// New text: the path of the resource named by the name's field (name and extension, with
// subfolders); null when there is none.
HTEXT mac_bundle_path(const void* name);
// Loads the resource into the text; 1 on success, 0 when there is none or it cannot be read.
int mac_bundle_load(HTEXT t, const void* name);

// ---- Opening things, input sources, identifiers ----

// New text: the argument's field as UTF-8 with every byte 0x80 or above written as "%" and
// two upper-case hexadecimal digits; the other bytes, blanks included, stay. Null for null.
HTEXT mac_url_escape(const void* x);
// Escapes the URL and hands it to its scheme's default application; nothing is opened for a
// URL that does not parse. 1 when handed over, else 0.
int mac_open_url(const void* url);
// Opens the file with its default application. 1 when handed over, else 0.
int mac_open_file(const void* path);
// New text with the current keyboard input source's identifier in UTF-8; null when there is
// no input context (always, on this platform).
HTEXT mac_input_source();
// Traces the current input source and asks for the Japanese one; not called by the system.
void mac_select_kotoeri();
// New text with a new UUID, 36 characters in upper case. Any thread.
HTEXT mac_uuid();
// Writes the text (all of it) to the system log; not called by the system.
void mac_nslog(const void* x);

// Conversions between the internal code and UTF-8 for the platform.
// n internal-code bytes as UTF-8.
std::string mac_utf8_of(const char* p, int64_t n);
// New text holding UTF-8 bytes in the internal code, cursor at 0; null when memory runs out.
HTEXT mac_text_of_utf8(const std::string& utf8);
