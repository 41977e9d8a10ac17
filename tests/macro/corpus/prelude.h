/* The C compiler's view of a corpus source: its types and its one output function. */
#include <stdio.h>
#define _int64 long long
#define win_trace printf
#define pascal
