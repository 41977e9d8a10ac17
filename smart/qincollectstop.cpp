// The collector's stop request. It lives apart from the request code because the input
// method's analysis headers and the source analysis's use the same names.
#include "ime/analattice.h"
#include "smart/qinreq.h"

void qin_set_collect_stop(int on) {
    qin_collect_stop = on;
    // A paragraph analysis that the collector started on its thread gives up as well.
    ime_background_stop = on;
}
