// The dialog answers of the window-layer tests, for the dialogs of the searches and the input method.
#include "tests/ui/dlganswer.cpp"
