#include "host/key.h"

int mac_ime_kana() { return 0; }
