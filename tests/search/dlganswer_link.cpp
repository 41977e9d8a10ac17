// The dialog answers of the window-layer tests, for the search dialogs.
#include "tests/ui/dlganswer.cpp"
