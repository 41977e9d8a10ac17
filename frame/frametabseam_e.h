// What the tab commands call of the toolbar, which is built at the same time elsewhere.
#pragma once

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;

// The control view of the toolbar line at the text's cursor, or null.
HVIEW toolbar_item_view(HTEXT toolbar);
