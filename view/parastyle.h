// The paragraph-style entries of a view by identifier.
#pragma once
#include <cstdint>

struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct PARASTYLE;

// The view's paragraph-style entry for the identifier (a style number + 20799, or one of the
// PSID_ values), null when the view has none.
const PARASTYLE* view_para_style(HVIEW v, uint32_t id);
