// The Windows-style file layer.
#pragma once

typedef void* HANDLE;

// Releases the file's lock and the handle; null and -1 are accepted and give 0.
int CloseHandle(HANDLE h);
