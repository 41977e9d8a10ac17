#include "edit/vcmdserve.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

using Row = std::pair<uint32_t, VCMDSERVE>;

// Sorted by id. Made on first use: the rows are added from static initialisers of other files.
std::vector<Row>& rows() {
    static std::vector<Row> r;
    return r;
}

std::vector<Row>::iterator find(std::vector<Row>& r, uint32_t id) {
    return std::lower_bound(r.begin(), r.end(), id, [](const Row& a, uint32_t b) { return a.first < b; });
}

}  // namespace

void vcmd_serve(std::initializer_list<uint32_t> ids, VCMDSERVE proc) {
    std::vector<Row>& r = rows();
    for (uint32_t id : ids) {
        auto it = find(r, id);
        if (it != r.end() && it->first == id) it->second = proc;
        else r.insert(it, Row{id, proc});
    }
}

VCMDSERVE vcmd_server(uint32_t id) {
    std::vector<Row>& r = rows();
    auto it = find(r, id);
    return it != r.end() && it->first == id ? it->second : nullptr;
}

int vcmd_served(HVIEW v, uint32_t id) {
    VCMDSERVE proc = vcmd_server(id);
    return proc ? proc(v, id) : 0;
}
