// HTTP GET (or another method) through the platform's HTTP client, for the HTTP client of web
// and RSS items. Synchronous: the caller's thread waits until the whole body is read.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;

// Fields of the request record.
enum : uint32_t {
    HTTP_URL = 27876,         // the URL, internal code
    HTTP_METHOD = 795402400,  // the method; "GET" when absent
};

// A new document text with the response body as received (no status line, no header fields), or
// null when the request cannot be made: no URL, a URL that is not http or https or holds control
// characters, a method that is not letters only. Failures after the request exists give a text
// with whatever arrived and trace lines.
HTEXT mac_http_get(HTEXT request);
