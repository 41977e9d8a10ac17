// Searching and replacing through all tabs of a frame: the search engine works in one view at a
// time and hands the rest to the frame, which marks the other tabs as still to be visited and
// goes on in the next marked tab until none is left. The mark is TEXT_TAB_MARK of the tab's
// main-view text. UI thread only.
#pragma once
#include <cstdint>

struct EDITFRAME;

// Marks every tab of every split pane but the active one; clears the active tab's mark.
void frame_mark_other_tabs(EDITFRAME* frame);
// The answer to the notices 32063564 (forward), 1154288320 (backward) and 1154288322 (a
// replace-all finished): goes on in the next (previous) marked tab; 1 when it moved to a tab.
// With none left: "見つかりません" as status, or for a replace-all the box with the sum.
int frame_search_next_tab(EDITFRAME* frame, uint32_t cmd);
