// What the preferences dialog calls in modules that are not built yet: the macro machine's
// registration of the speech program. Its module replaces it.
#pragma once

// 1 when the speech program is registered and enabled. No programs are registered yet: 0.
int prog_speech_enabled();
