#include "platform/lean/FileSizeSignal.h"

#include <csignal>

namespace tova::lean {
namespace {

void nothing(int) {}

}  // namespace

void catchFileSizeSignal() {
    struct sigaction action {};
    action.sa_handler = nothing;
    sigemptyset(&action.sa_mask);
    // Another thread's call that the signal interrupts goes on as if nothing happened.
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGXFSZ, &action, nullptr);
}

}  // namespace tova::lean
