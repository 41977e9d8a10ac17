#include "edit/caretseam.h"

#include "host/wnd.h"
#include "view/dizaro.h"
#include "view/displine.h"
#include "view/fold.h"

int32_t view_top_line_tall(HVIEW) { return 0; }

int32_t vcmd_page_number(HVIEW) { return 0; }

int mail_part_at_caret(HVIEW, int64_t*, uint32_t) { return 0; }
