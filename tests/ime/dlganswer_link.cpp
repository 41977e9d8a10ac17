// The dialog answers of the window-layer tests, for the word-list and registration dialogs.
#include "tests/ui/dlganswer.cpp"
