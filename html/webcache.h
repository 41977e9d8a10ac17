// The web-page cache: every http or https address has a fixed path in the cache folder; opening
// an address opens that file, fetching it first on a worker thread when it is not there.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;

// Download job: owned and freed by its thread.
struct DOWNLOADJOB {
    uint32_t mode;     // WEB_RELOAD or WEB_NORMAL
    char* address;     // 27876
    char* path;        // FNAME: the cache file
    int images;        // 12139: also fetch the page's absolute images
    char* redirected;  // 393747538: the final address after a redirect
};
enum : uint32_t { WEB_RELOAD = 1097510018, WEB_NORMAL = 720770 };

// Opens the cache file of the address (flags bit 0: fetch it again first); 1, or 0 for an
// address that is not http or https.
int web_open_cached(const void* address, int flags);
// The cache path of an http or https address, null for any other address and for one whose
// path would leave the cache (a "." or ".." step, NUL, CR or LF).
HTEXT web_cache_path(const void* address);
// The cache path with ".text" appended unless the address names an image; null as above.
HTEXT web_cache_file(const void* address);
// 399904 "http" or 14396563 "https" when the address starts with that scheme and "://", else 0.
uint32_t web_is_http(const void* address);
// The packed extension of the last path step, 0 without one.
uint32_t web_url_ext(const void* path);
// True unless the address names a gif, jpg, png or jpeg image.
int web_is_page(const void* address);
// A new text holding the cache folder with a trailing "/".
HTEXT web_cache_folder();
// 1 when the path (a string, or a text's current line up to its first TAB) lies inside the cache
// folder: longer than it and starting with it, ASCII case ignored.
int web_is_cache_path(const void* path);
// Decodes HTML entities and percent escapes of the path text in place.
void web_unescape_path(HTEXT path);
// Saves the text to path, making the missing folders when the first try fails; 1 when saved.
int web_save(HTEXT t, const void* path);
// Runs one download job on the calling thread (the job stays the caller's).
void web_download(DOWNLOADJOB* job);
// The Base64-decoded body of the "application" part of a multipart response (a record whose
// Content-Type names the boundary), or null.
HTEXT web_extract_multipart(HTEXT response);
// Opens the web search for the first field of words.
void web_search(const void* words);
// 0 when downloads are running and the user does not want to quit anyway; else 1.
int web_exit_check();
// Downloads running now.
int web_active_downloads();
