#pragma once

#include <string>

namespace tova::lean {

// Whether a file is read-only, as the read-only attribute makes a file read-only for the batches'
// "del" and "copy" and for a render's output: a regular file whose owner has no right to write it
// (the mode without its owner's write bit, as "chmod a-w" leaves it), or one that the running user
// may not write (Files::mayWrite: its mode, its access lists, a read-only disk). The first holds for
// the administrator too, who may write any file, as the attribute holds for an administrator.
// False for a path that is no regular file (missing, a folder, a device).
bool isReadOnlyFile(const std::string& path);

}  // namespace tova::lean
