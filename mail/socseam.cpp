#include "mail/socseam.h"

int64_t socopen() { return -1; }
