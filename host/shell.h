// Services of the platform's shell: the user's folders, the time zone and the application's
// resources.
// Strings come back in the internal code.
#pragma once
#include <cstdint>
#include <string>

struct tagTEXT;
typedef tagTEXT* HTEXT;

// The home folder, "/" and a 0 unit into buf; the path is cut so that all three fit (at
// most size - 2 units of it). Units written without the terminator; 0 when size < 2.
int mac_home_folder(uint16_t* buf, int size);
// The same, in the shape of the Windows call it stands for (the folder id is ignored).
int mac_home_folder_w(int folder, uint16_t* buf, int size);

// The folders of the platform, without trailing separator.
enum : int {
    MAC_FOLDER_HOME = 0,
    MAC_FOLDER_SUPPORT = 1,  // the per-user support folder that holds the configuration folder
    MAC_FOLDER_DOCUMENTS = 2,
    MAC_FOLDER_DESKTOP = 3,
};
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
