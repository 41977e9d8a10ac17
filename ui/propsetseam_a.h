// What the style records of property lists ask of the settings maintenance that is built at the
// same time: the settings list's record applier.
#pragma once

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;

// Makes the record the current record of the set and loads it into the list.
void prop_settings_apply_record(HVIEW list, HTEXT record, HTEXT set);
