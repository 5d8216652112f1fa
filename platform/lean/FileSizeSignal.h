#pragma once

namespace tova::lean {

// A write beyond a file-size limit (ulimit -f, a service's limit) raises SIGXFSZ, which by default
// ends the process at once: nothing said, the work lost, a half-written temporary file left. Every
// program of this system calls this first thing. The signal is then caught by a handler that does
// nothing, so that such a write fails with EFBIG and takes the path of a full disk (a message, the
// old file whole). A caught signal goes back to its default in every program this one starts (exec
// resets it, where an ignored one would stay ignored), so those meet the limit as they would anywhere.
void catchFileSizeSignal();

}  // namespace tova::lean
