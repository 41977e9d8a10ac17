// Boxes listed by a worker thread (plain folders, single files, folder trees, searches over
// files): scheduling, the worker's pass, the hand-over of its lines to the shared list, and
// the folder listing itself.
#pragma once
#include <cstdint>
#include <mutex>

struct MAILBOX;
struct FINDDATA;
struct tagTEXT;
typedef tagTEXT* HTEXT;

// The global mailbox mutex (made with the first box); the hand-over runs under it.
std::recursive_mutex* mbx_global_mutex();

// Starts a job when one is due and the worker when there is none.
int mbx_schedule(MAILBOX* box);
// One listing pass on the job; 1 when the job's lines changed.
int mbx_run_job(MAILBOX* box, HTEXT job);
// Events: 1444 append the text's tail (from its cursor) to the result; 10665476 flush the
// result into the list (UI thread); 250829861 drop the result; 1097703380 the whole job
// becomes the result. Always 0; nothing while the box is closing.
int mbx_handover(MAILBOX* box, uint32_t event, HTEXT text);
int mbx_has_line_search(MAILBOX* box);
// 1 when no box of the root has a job or a result waiting.
int mbx_workers_settled(MAILBOX* root);
// Waits for the box's worker to end (the box must be closing) and forgets it.
void mbx_worker_join(MAILBOX* box);

// Lists the entries of pattern into job at level. Mode bit 0: a first listing with partial
// hand-overs; bit 1: only the box's own folder as one entry. 1 when lines were added or changed.
int mbx_folder_tree(MAILBOX* box, HTEXT job, const char* pattern, int level, int mode);
// Deletes the line whose identifier field is id (with the level-2 hit lines below it when
// withhits); 0 and the cursor at the end when there is none.
int mbx_list_remove_id(HTEXT list, const char* id, int withhits);
int mbx_add_subfolders(MAILBOX* box);
// The next entry of a virtual listing from the box's list; 0 at its end.
int mbx_virtual_next(MAILBOX* box, FINDDATA* fd);
// Test hook: the listing waits this long after each entry (0: not at all).
void mbx_list_slow_hook(int ms);
