/*
 * Records SIGINT and SIGTERM in a sig_atomic_t flag that stopRequested polls. Without SA_RESTART,
 * blocking calls interrupted by these signals return early instead of resuming.
 */
#include "Stop.h"

#include <csignal>

namespace tools {

namespace {

volatile std::sig_atomic_t requested = 0;

void request(int) {
    requested = 1;
}

} // namespace

void installStop() {
    struct sigaction action {};
    action.sa_handler = request;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr); // no SA_RESTART
    sigaction(SIGTERM, &action, nullptr);
}

bool stopRequested() {
    return requested != 0;
}

} // namespace tools
