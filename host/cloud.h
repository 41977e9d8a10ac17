// The cloud-documents container ("icloud://"), as the file layer needs it.
//
// A cloud path is the scheme word, "://" and the path inside the container; its local
// form is the container's folder followed by the part from byte 8 on, so "icloud://"
// alone names the container itself. This platform has no cloud store: the container is
// "not signed in" (every cloud operation answers 0) until a folder is configured with
// mac_cloud_set_folder, which then stands for the container.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "text/services.h"

struct tagTEXT;
typedef tagTEXT* HTEXT;

// The operation codes of mac_cloud_file_op are the base layer's CLOUD_ codes.

// 1 for a cloud path (text or string: its field).
int mac_is_cloud_path(const void* path);
// 1 when a container is there.
int mac_cloud_available();
// New document text holding the container's local folder (UTF-8), cursor at 0; null when
// not signed in.
HTEXT mac_cloud_folder();
// 1 on success; 0 on failure, for a cloud path while not signed in, for a cloud path that
// steps out of the container with "..", and for any code but delete on a local path.
// The path's field is taken as UTF-8. A write replaces the file only once the new content is
// whole: a failed write leaves the old file as it was.
int mac_cloud_file_op(const void* path, void* data, uint32_t code);

// New listing text of the entries directly in a local folder (its path a text or string
// in the internal code): per entry its name, then TAB and "dir" or the size in decimal and
// TAB and the modification time "YYYY-MM-DD hh:mm:ss +0000" when its status can be read,
// then CR LF; the cursor at 0. Null when the folder cannot be listed.
HTEXT icloudGetFiles(const void* folder);

// The path's field taken unchanged as UTF-8, as the file manager is handed it; nullopt for null.
std::optional<std::string> mac_nspath(const void* path);

// The local folder that stands for the container (UTF-8); null or "" signs out.
void mac_cloud_set_folder(const char* utf8folder);
