// Colour themes: records of the theme kind holding colour values under the view styles'
// keys and four environment colours. Applying a theme copies its values into one view
// style or into every one, and its environment colours into the system record.
#pragma once
#include <cstdint>

#include "text/rec.h"

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;

// The system record's key of the theme last applied.
enum : uint32_t { CFG_SYS_THEME = 1222998168 };

// Variant bits of cfg_theme_colors: the black theme passes 1, the dark one 3, the white 0.
enum : int {
    CFGTHEME_BLACK = 1,
    CFGTHEME_DARK = 2,
};

// The environment colour keys a theme holds (they belong to the system record), ended by 0.
extern const uint32_t cfg_theme_env_keys[5];

// New text of the theme's property item lines: the colour items of the view styles (some
// relabelled) and six display-mode items, then the environment's four colour items.
HTEXT cfg_color_item_names();
// Writes the theme values of the variant into the record, in the table's order.
void cfg_theme_colors(HTEXT record, int variant);
// Appends the three factory themes (the black one is the standard record); 1.
int preset_themes(HTEXT set, HTEXT list);
// Applies the theme with the ID (not in the file: the standard theme) to the view's view
// style (all 0) or to every view style (all 1); its environment colours go into the
// system record. 1 when the theme set could be read.
int cfg_view_theme_apply(HVIEW view, const RECID* id, int all);
