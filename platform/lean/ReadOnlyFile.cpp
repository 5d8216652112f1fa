#include "platform/lean/ReadOnlyFile.h"

#include "platform/lean/Files.h"

#include <sys/stat.h>

namespace tova::lean {

bool isReadOnlyFile(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    return (st.st_mode & S_IWUSR) == 0 || Files::mayWrite(path) != 0;
}

}  // namespace tova::lean
