// Windows API functions that have no work to do on this platform. They keep their
// Windows argument shapes and answer fixed values, and the callers' behaviour follows
// from those values: nothing is ever captured, minimised or maximised, the message queue
// seen from outside the host's own loop is always empty, logical and device units are
// the same, every rectangle is visible.
#pragma once
#include <cstdint>

// The handle types of the emulated window API. A window is its own device context.
struct tagWND;
typedef tagWND* HWND;
typedef tagWND* HDC;
typedef struct tagMSG MSG;
typedef struct tagRECT RECT;
typedef struct tagPOINT POINT;
typedef struct tagSIZE SIZE;
struct tagBITMAP;
typedef tagBITMAP* HBITMAP;
typedef void* HICON;
typedef void* HCURSOR;
typedef void* HINSTANCE;

// Guards nothing: the code that brackets its sections with it relies on its own flags.
struct CRITICAL_SECTION {
    void* reserved;
};

typedef int (*FONTENUMPROCW)(const void* logfont, const void* metric, uint32_t type, intptr_t data);

HBITMAP CreateBitmap(int width, int height, uint32_t planes, uint32_t bitsPerPixel, const void* bits);  // null
int DPtoLP(HDC dc, POINT* points, int count);                                      // 0: points unchanged
int LPtoDP(HDC dc, POINT* points, int count);                                      // 0
int RectVisible(HDC dc, const RECT* rect);                                         // 1
int EnumFontFamiliesW(HDC dc, const uint16_t* family, FONTENUMPROCW proc, intptr_t data);  // 0, never calls back
int GetMessage(MSG* msg, HWND w, uint32_t first, uint32_t last);                   // 0
int PeekMessage(MSG* msg, HWND w, uint32_t first, uint32_t last, uint32_t remove); // 0: the queue looks empty
int TranslateMessage(const MSG* msg);                                              // 0
intptr_t DispatchMessage(const MSG* msg);                                          // 0: the host loop dispatches
HWND GetCapture();                                                                 // null
HWND SetCapture(HWND w);                                                           // null
int ReleaseCapture();                                                              // 0
HCURSOR SetCursor(HCURSOR cursor);                                                 // null: the host sets shapes
int IsIconic(HWND w);                                                              // 0
int IsZoomed(HWND w);                                                              // 0
uint32_t GetWindowThreadProcessId(HWND w, uint32_t* process);                      // 0
int GetUpdateRect(HWND w, RECT* rect, int erase);                                  // 0
HICON LoadIconW(HINSTANCE instance, const uint16_t* name);                         // null
int MessageBoxW(HWND w, const uint16_t* text, const uint16_t* caption, uint32_t type);  // 0, shows nothing
void MessageBeep(uint32_t type);
uint32_t RegisterClipboardFormatW(const uint16_t* name);                           // 0
uint32_t GetCurrentProcessId();                                                    // 0
uint32_t GetLastError();                                                           // 0
int GetDiskFreeSpace(const uint16_t* root, uint32_t* sectorsPerCluster, uint32_t* bytesPerSector,
                     uint32_t* freeClusters, uint32_t* totalClusters);             // 0: nothing known
int SetFileAttributes(const uint16_t* path, uint32_t attributes);                  // 0
void EnterCriticalSection(CRITICAL_SECTION* cs);
void LeaveCriticalSection(CRITICAL_SECTION* cs);

// A feature switch that drawing and menu code query: always off.
int str_false();
