// The parts of a mail message view: the part under the caret, an attachment's file name from its
// header lines, and the attachment operations (move, delete, properties, save, open, extract) with
// their popup menu. Part ranges are logical offsets; every operation runs in a command bracket.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;

// Attachment operation ids.
enum : uint32_t {
    MAILOP_UP = 772,
    MAILOP_DOWN = 206906,
    MAILOP_DELETE = 250829861,
    MAILOP_PROP = 770380,
    MAILOP_SAVEAS = 1151569927,
    MAILOP_OPEN = 720770,
    MAILOP_OPENED = 934118104,
    MAILOP_EXTRACT = 1296852197,
};

// 1 when display line n begins a part for op (kind 2; kind 5 too for SAVEAS and OPEN) and its
// range (range[0] header start, [1] body start, [2] end, logical) has a body; range may be null.
int mail_part_at_line(HVIEW v, int64_t* range, uint32_t op, int64_t n);
// mail_part_at_line at the caret line.
int mail_part_at_caret(HVIEW v, int64_t* range, uint32_t op);
// New text with the decoded parameter value of the header lines at the logical line start log,
// or null: flag 1 "filename" of "Content-Disposition:", else "name" of "Content-Type:"; flag 2
// starts at that line, else at the line after it.
HTEXT mail_part_name(HTEXT t, int64_t log, int flags);
// The "name" parameter, else the "filename" parameter (the line at log is a part's first line).
HTEXT mail_part_filename(HTEXT t, int64_t log);
// New path in the attachment work folder: the folder itself for a null name, else the folder and
// the name's last path component ("noname" when that is empty, "." or ".." or only an extension).
HTEXT mail_temp_path(const char* name);
// New text with the type of the part that begins at display line n: the first following line of
// kind 6 (null when a part line comes first), else the "Content-Type:" value of the header lines
// from the logical position pos.
HTEXT mail_part_type_line(HVIEW v, int64_t n, int64_t pos);
// 1 when the operation succeeded (with check: would be possible), else 0. out, when given, gets
// the path (FNAME) and the decoded body (an owned text, field 940484) of an extracted zip part.
int mail_part_command(HVIEW v, uint32_t op, int check, HTEXT out);
// The attachment menu with what is not possible greyed, as a popup for the focus window; runs the
// chosen operation. Its result, 0 when cancelled.
int mail_attachment_menu(HVIEW v);
// Enables or greys the operation's line by whether it is possible now.
void mail_menu_enable(HTEXT menu, HVIEW v, uint32_t op);
// Deletes every part that is not of a text type; 1 when one was deleted.
int mail_delete_attachments(HVIEW v);
// Opens the attachment work folder through the launcher.
void mail_temp_open();
// Puts the caret on the first part of a text type.
void mail_goto_textpart(HVIEW v);
// 1 when the part text holds a message and was handed to the mail program.
int mail_open_part(HTEXT part, const char* path);
// 2 for "--" boundary "--", 1 for "--" boundary, else 0, against the boundaries of rows 1 to
// count - 1.
int mail_boundary_kind(HVIEW v, const char* line, int64_t count);

