// Web items: message records that name a web page and an update schedule. Fetching one asks
// the platform's HTTP client for the page and turns it into a message in the internal code
// (HTML converted to the tagged text and titled) while the item keeps its identity, its
// schedule and its private "x:" fields. Web mailboxes (kind 29990) receive due items.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;

enum : uint32_t {
    WEB_KIND = 29990,           // the web-item object and the web mailbox
    WEB_FETCH = 846418,         // query: fetch the item given (a web mailbox: receive due items)
    WEB_HDR_URL = 303817,
    WEB_HDR_POST = 41077424,    // post data, scrambled; its presence makes a POST
    WEB_HDR_LINK = 40406081,    // a link address the conversion found
    WEB_RECV_FILTER = 801389648,// mailbox string property: receive only this record identifier
};

// Constructor of object kind 29990: a work text with webitem_proc as its procedure.
HTEXT webitem_new();
intptr_t webitem_proc(HTEXT t, uint32_t msg, uint64_t wparam, intptr_t lparam);
// Fetches the page into the item and stamps it; 1 when the item was updated.
int http_build_request(HTEXT item);
int http_fetch_item(HTEXT item, HTEXT request);
// The response text (header lines, the empty line, the body), or null.
HTEXT http_get(HTEXT request);
// Merges the response into the item; 1, or 0 with the item unchanged.
int http_response_message(HTEXT response, HTEXT item);

// Receives the due items of a web mailbox as new messages; the count goes to the trace. 0.
int filer_receive(HTEXT mbx);
