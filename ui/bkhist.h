// The backups' history dialog: the list-dialog shell over the history state of text/bk.h.
#pragma once

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;

// Runs the dialog through the list-dialog layer; 1 when a command closed it with an effect.
int bk_history(HTEXT t, HVIEW v, int flag);
// bk_history with flag 1 on a backup archive opened as a document.
int bk_history_file(HTEXT t);
