// Modal loops of dialog windows.
#pragma once
#include <cstdint>

struct tagWND;
typedef tagWND* HWND;

enum : int64_t { MODAL_OK = 551, MODAL_CANCEL = 183735408, MODAL_CLOSED = 5618849 };

// Ends the modal loop of the dialog with the code. No modal loop runs yet: 0.
int EndDialog(HWND dialog, HWND w, int64_t code);
