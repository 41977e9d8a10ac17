// What the input method asks of smart input: its completion popup, which a composition's
// commands close, and the tagged words of candidate list lines, which the candidate window
// reads and sorts by. Smart input sets these once at start-up (app/roads.cpp), before a second
// thread exists. Unset, each gets the answer beside it: that of an editor with no popup and
// lines without tags.
#pragma once
#include <cstdint>
#include <string>

#include "text/roads.h"  // text_road_or, text_road

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagWND;
typedef tagWND* HWND;

struct QINROADS {
    // The open completion popup's window. (null)
    HWND (*popup)();
    // 1 when the popup stays open after its close timer would have closed it. (0)
    int (*keep_open)();
    // The list's duplicate candidates merged and the lines ordered for the candidate window:
    // length ascending, then fit descending, then hit ascending. (nothing: the order as it is)
    void (*sort_candidates)(HTEXT list);
    // The number of the tagged word `name` in a list line; 0 when absent. (0)
    int64_t (*tag_int)(const char* line, uint32_t name);
    // In the list's current line, the tagged word `name` set to value: 1, or 0 when nothing was
    // written. (0)
    int (*set_tag_int)(HTEXT list, uint32_t name, int64_t value);
    // The candidate text of a list line: its second field up to its end. (empty)
    std::string (*candidate_of)(const std::string& line);
};
extern QINROADS qin_roads;

// The roads above with their unset answers, as the candidate window reads list lines.
inline int64_t ime_qin_tag(const char* line, uint32_t name) {
    return text_road_or<int64_t>(0, qin_roads.tag_int, line, name);
}
inline std::string ime_qin_candidate(const std::string& line) {
    return text_road_or<std::string>({}, qin_roads.candidate_of, line);
}
