// The completion popup moved to smart input; this name stays for the input method's files.
#pragma once
#include "smart/qin.h"
