// What the undo log asks of the view commands: whether a text may be edited (edit/typed.h).
#pragma once

#include "edit/typed.h"
