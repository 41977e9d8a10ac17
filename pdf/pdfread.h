// Reading another program's PDF into one revision of the own dialect.
#pragma once
#include <cstdint>
#include <vector>

struct tagTEXT;
typedef tagTEXT* HTEXT;

// One line of the entry list: an in-use entry (number, offset, the section it came from,
// 0 the newest), or a section's own "xref" position (number -1).
struct PDFREADENTRY {
    int64_t number;
    int64_t offset;
    int section;
};

// A new text holding the file normalised, or null when it is refused (traced).
HTEXT pdf_read(HTEXT src);
// Appends the section at the cursor's "xref" line; 1 with the cursor just after its "trailer" keyword.
int pdf_xref_collect(HTEXT t, std::vector<PDFREADENTRY>* list, int section);
// Puts every key of the dictionary not yet in the merged trailer into it.
int pdf_dict_merge(HTEXT merged, HTEXT dict);
