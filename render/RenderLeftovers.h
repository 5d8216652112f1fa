#pragma once

#include <QString>
#include <QStringList>

namespace tova {

// Files a killed render leaves behind. The tools, the batch runner and the in-process roads write
// every file under a temporary name beside it, "<name>.<process id>-<count>.tmp", and rename it when
// whole; a render that is killed keeps the temporary file (up to the size of the output). The next
// render removes those of its own files: only regular files of exactly that form, whose <name> is one
// the render writes there and whose process no longer runs. Nothing else is touched.
class RenderLeftovers {
public:
    // Removes the leftovers of the output (the output name and its ".whd" and ".dat" parts) in the
    // output's folder, of the note files ("temp$$$.wav", "temp$$$<n>.wav") in each of `noteFolders`, and
    // of the cache files (names ending in ".wav" or ".render") in the cache folder. Returns the number
    // of files removed. Folders that do not exist are skipped; a file that cannot be removed is left.
    static int Remove(const QString& output, const QStringList& noteFolders, const QString& cacheFolder);
    // The same before a render, but the cache folder (also as a note folder) only at its first render
    // since the program started and after a render in it that did not run to its end
    // (CacheFolderUnclean): a render that ends
    // leaves none of its temporary files behind, and a look for them reads the whole cache folder, which
    // may hold a hundred thousand renderings. A render killed with the program is found by the next
    // program's first render.
    static int RemoveBeforeRender(const QString& output, const QStringList& noteFolders, const QString& cacheFolder);
    static void CacheFolderUnclean(const QString& cacheFolder);
    // Whether a killed render's files may stand in the cache folder: until its first render since the
    // program started has looked for them (RemoveBeforeRender), and again after a render in it that did
    // not run to its end. A render's temporary parts in the cache folder (see render/RenderReuse.h) are
    // such files too: a render that ends removes its own.
    static bool MayHoldLeftovers(const QString& cacheFolder);

    // True for the name of a note file a render writes ("temp$$$.wav", "temp$$$<n>.wav").
    static bool IsNoteFileName(const QString& name);

    // The name a temporary file stands for ("out.wav" for "out.wav.123-0.tmp"), with the id of the
    // process that wrote it; an empty name when `fileName` is not of that form.
    static QString TargetOf(const QString& fileName, qint64* processId = nullptr);
};

}  // namespace tova
