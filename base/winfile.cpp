#include "base/winfile.h"

// The file layer is not built yet: no handle can be open, so there is none to close.
int CloseHandle(HANDLE) { return 0; }
