// Windows API functions that have no work to do on this platform.
#include "base/inert.h"

#include <algorithm>
#include <climits>

#include "base/code.h"
#include "base/mem.h"
#include "host/textout.h"
#include "text/text.h"
#include "text/textadd.h"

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

int GetTextExtentPoint32W(HDC dc, const uint16_t* s, int count, SIZE* size) {
    if (!size) return 0;
    if (!s || count <= 0) return GetTextExtentPoint(dc, "", 0, size);
    char* mb = code_wtombdupn(s, count);
    if (!mb) return 0;
    // Through a text, so line ends are measured as the text would hold them.
    HTEXT t = text_new();
    if (!t) {
        mem_free(mb);
        return 0;
    }
    text_addstr(t, mb);
    mem_free(mb);
    int len = int(std::min<int64_t>(text_len(t), INT_MAX));
    int r = GetTextExtentPoint(dc, text_cstr(t), len, size);
    text_free(t);
    return r;
}
