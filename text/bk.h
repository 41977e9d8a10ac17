// Backup generations of a document: the ZIP archive of its saved file and of runs of
// its undo records. Only what the undo log and the savers call is here so far.
#pragma once

struct tagTEXT;
typedef tagTEXT* HTEXT;

// Opens (or creates) the text's archive; flag bit 0 also gives a new archive its
// first member. 1 when an archive is open.
int bk_open(HTEXT t, int flag);
// Appends the undo log from the save floor to its end as a member; size flag 1
// records the document's length. 1 when written or nothing was to be written.
int bk_write(HTEXT t, const char* name, int sizeflag);
// Records a save of the document; run after every save.
void bk_on_save(HTEXT t);
