// The test assembler of the macro tests, for the heading rules that call macro functions.
#include "macro/pcasm.cpp"
