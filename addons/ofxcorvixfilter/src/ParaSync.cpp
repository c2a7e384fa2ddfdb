#include "ParaSync.h"

namespace {

// Holds the links until exit and releases them first to last, the order in which they were
// made (a vector's own destruction order is not promised).
struct Pool {
    std::vector<std::shared_ptr<ParaSync>> links;
    ~Pool() {
        for (auto& link : links)
            link.reset();
    }
};

} // namespace

std::vector<std::shared_ptr<ParaSync>>& ParaSync::pool() {
    static Pool pool;
    return pool.links;
}
