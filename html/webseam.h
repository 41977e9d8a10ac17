// What the history lists ask of the web-page cache, until the cache itself is built.
#pragma once

// 1 when the path (a string, or a text's current line up to its first TAB) lies inside
// the web-page cache folder: the folder stored in the system settings under 1399218966
// when it exists, else "web" in the Documents folder. The path must be longer than the
// folder and begin with it, ASCII letters compared without case.
int web_is_cached_file(const void* path);
