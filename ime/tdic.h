// The learned words of one text: an IMEDIC with DD_TEXT whose reading buckets head chains of
// TDICENTRY (linked through next), each owning NUL-terminated copies of its strings. It
// stands first in the text's dictionary chain and lives in the text's input-method state.
#pragma once

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct LINEREC;

// Creates the text's dictionary (empty) when it has none; 1 when it exists.
int tdic_ensure(HTEXT t);
// Frees every entry, the ruby list and the record, and clears the text's pointer.
void tdic_free(HTEXT t);
// Learns the words of an analysed paragraph (state 1) into the owner's dictionary, setting its
// state to 2; keep 1 leaves the state. 1 when learned.
int tdic_learn_para(HTEXT owner, HTEXT ptext, LINEREC* rec, int keep);
// Learns the conversion history into the text's dictionary when the history is in use; 1 when
// it was read.
int tdic_load_history(HTEXT t);
