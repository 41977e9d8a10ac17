// Mail message frames: a message file shown in a frame whose view is topped by rows of header
// fields (From, To, Cc, Subject). The rows are also built for the filer's message views.
#pragma once
#include <cstdint>

struct tagWND;
typedef tagWND* HWND;
struct tagTEXT;
typedef tagTEXT* HTEXT;

// Message kinds (packed identifiers).
enum : uint32_t {
    MSGK_MAIL = 608160,
    MSGK_POST = 37094203,  // a web post: a To header that begins with "http://"
    MSGK_660511 = 660511,  // the header 886053832 is present
    MSGK_OTHER = 673349,
};
// Control ids of the header rows and the message frame's part view.
enum : int {
    MSGID_LABELS = 30217,
    MSGID_FROM = 30218,
    MSGID_TO = 30219,
    MSGID_CC = 30220,
    MSGID_SUBJECT = 30221,
    MSGID_EMPTY = 30222,
    MSGID_PART = 30223,
    MSGID_ADDRESS = 788175558,  // the id address fields take
};
// Frame command posted for mail, posts and 660511 messages with flag 2.
constexpr uint32_t MSG_CMD_FORM = 1979653;

// The message kind of a message text from its headers.
uint32_t mail_message_kind(HTEXT msg);
// Builds the header rows in the pane for the message. filer: the filer list window that takes
// Escape (and the focus chain), or null. Flag 1 adds the From and Cc rows; flag 2 posts
// MSG_CMD_FORM to the frame for mail, post and 660511 messages. The number of field views
// made.
int mail_header_fields(HWND frame_window, HWND pane, HTEXT message, HWND filer, uint32_t flags);
// The hook of every header field view: Escape goes to the filer (data) as WM_DOCOMMAND 7167.
int64_t mail_header_esc_hook(HWND w, uint32_t msg, uint64_t wparam, int64_t lparam, void* data);
// A new message frame of the kind (8602243 or 309680762) for the file; null when it cannot be
// loaded (the user is told) or the frame cannot be made.
HWND frame_open_message(const void* path, uint32_t kind);
// The hook of the message frame's part view (data: the frame record).
int64_t message_frame_hook(HWND w, uint32_t msg, uint64_t wparam, int64_t lparam, void* data);
