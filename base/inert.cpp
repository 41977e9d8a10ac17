// Windows API functions that have no work to do on this platform.
#include "base/inert.h"

HBITMAP CreateBitmap(int, int, uint32_t, uint32_t, const void*) { return nullptr; }
int DPtoLP(HDC, POINT*, int) { return 0; }
int LPtoDP(HDC, POINT*, int) { return 0; }
int RectVisible(HDC, const RECT*) { return 1; }
int EnumFontFamiliesW(HDC, const uint16_t*, FONTENUMPROCW, intptr_t) { return 0; }
int GetMessage(MSG*, HWND, uint32_t, uint32_t) { return 0; }
int PeekMessage(MSG*, HWND, uint32_t, uint32_t, uint32_t) { return 0; }
int TranslateMessage(const MSG*) { return 0; }
intptr_t DispatchMessage(const MSG*) { return 0; }
HWND GetCapture() { return nullptr; }
HWND SetCapture(HWND) { return nullptr; }
int ReleaseCapture() { return 0; }
HCURSOR SetCursor(HCURSOR) { return nullptr; }
int IsIconic(HWND) { return 0; }
int IsZoomed(HWND) { return 0; }
uint32_t GetWindowThreadProcessId(HWND, uint32_t*) { return 0; }
int GetUpdateRect(HWND, RECT*, int) { return 0; }
HICON LoadIconW(HINSTANCE, const uint16_t*) { return nullptr; }
int MessageBoxW(HWND, const uint16_t*, const uint16_t*, uint32_t) { return 0; }
void MessageBeep(uint32_t) {}
uint32_t RegisterClipboardFormatW(const uint16_t*) { return 0; }
uint32_t GetCurrentProcessId() { return 0; }
uint32_t GetLastError() { return 0; }
int GetDiskFreeSpace(const uint16_t*, uint32_t*, uint32_t*, uint32_t*, uint32_t*) { return 0; }
int SetFileAttributes(const uint16_t*, uint32_t) { return 0; }
void EnterCriticalSection(CRITICAL_SECTION*) {}
void LeaveCriticalSection(CRITICAL_SECTION*) {}
int str_false() { return 0; }
