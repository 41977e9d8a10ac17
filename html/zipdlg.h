// The dialog that opens a file inside a ZIP or EPUB archive: the entry list and a preview.
#pragma once

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagWND;
typedef tagWND* HWND;

// Lets the user pick an entry of the archive the text's file path names and fills the text with
// it (its file path becomes archive path + "/" + entry); 1 when an entry was opened, 0 on cancel.
int zip_open_dialog(HTEXT t);
// Shows the entry selected in the list in the dialog's preview view.
void zip_preview_entry(HWND pane, HTEXT zip);
