#include "ui/tip.h"

namespace {
int g_calls = 0;
}

// No tip window exists yet: a call is only counted.
void tip_printf(const char*, ...) { g_calls++; }

int tip_printf_calls() { return g_calls; }
