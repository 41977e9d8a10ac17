// The dialog answers of the window-layer tests, for the list dialogs.
#include "tests/ui/dlganswer.cpp"
