#pragma once

#include <string>

namespace tova {

// Ties a batch runner started by the editor to it. The editor starts the runner detached, in a session
// of its own, and names itself, a status file and its output in the runner's environment:
//   TOVA_EDITOR_PID     the editor's process id: when that process ends, the runner ends its whole
//                       process group (itself and every program it started), so no orphan keeps
//                       writing an output that a later render reads;
//   TOVA_RUNNER_STATUS  a file that receives the runner's exit code when it ends, so the editor can
//                       tell a batch that ran to its end from one that stopped;
//   TOVA_RUNNER_OUTPUT  the file the editor takes for the batch's output: the status file says
//                       whether this run made it (see reportExit).
// Without these variables (a runner started by hand or by a test) nothing is watched or written.
class EditorTie {
public:
    // Starts watching the editor; ends the process group at once when it has already gone.
    static void watchEditor();
    // The output the editor named ("" when none).
    static std::string output();
    // Writes the status file (whole or not at all) and returns `code`: the exit code and a line break,
    // then "output" and a line break when `outputMade` (a copy of this run made the output, and it is
    // still that file).
    static int reportExit(int code, bool outputMade = false);
};

}  // namespace tova
