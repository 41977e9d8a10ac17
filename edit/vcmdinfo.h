// The remaining command-table entries: input method and smart input, the settings and style
// dialogs, Markdown, HTML snippets, character and position information, popup menus, moving
// text or tabs one unit, and the ids that do nothing here. Each entry only picks the operation
// of another module.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>
#include <initializer_list>

struct tagDIZARO;
typedef tagDIZARO* HVIEW;

// Runs the entry of the id; false when the id is not one of them.
bool vcmd_info_command(HVIEW v, uint32_t id);

// The settings item for a tag kind at the caret (category 4), 0 when the kind has none.
uint32_t vcmd_prop_tag_item(uint32_t kind);

// The settings dialog's entries (ui/propsettings.h) as the commands open them: entry 0
// prop_settings_list, 1 prop_settings_dialog, with an options record. A test may put its own
// procedure in their place; null restores them. The previous one is returned.
struct tagTEXT;
typedef tagTEXT* HTEXT;
typedef int (*VCMDSETTINGSPROC)(HVIEW v, HTEXT options, int entry);
VCMDSETTINGSPROC vcmd_set_settings_proc(VCMDSETTINGSPROC proc);
// Opens the settings dialog's entry with the options given as (key, value) pairs.
int vcmd_settings_open(HVIEW v, std::initializer_list<std::pair<uint32_t, int32_t>> options, int entry);

// The status and tip lines shown since the last clear, one "kind:text\n" each (for tests).
const std::string& vcmd_info_calls();
void vcmd_info_calls_clear();
