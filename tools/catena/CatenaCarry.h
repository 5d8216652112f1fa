#pragma once

#include <sys/stat.h>

#include <string>

namespace tova {

// Where the concatenator keeps the carry of an output's end from one append to the next (see
// CatenaPlacement): never beside the output, where a file of the user's may stand under any name.
//
// A carry belongs to the data part as the append that left it found it: the same file (device and
// number), of the same size, unchanged since (its status-change time), so a data part begun anew,
// replaced or written by anything else starts from a whole sample, whatever was kept before.
//
// Where a render's appends run inside one program (the batch runner, the editor's library road), the
// carries are kept in that program's memory, for the few data parts appended to last. The concatenator's
// program form appends once and ends, a run a note: it keeps them in a file a data part,
// "<device>-<number>", in the program's own folder "carry" (lean::Files::ownFolder: a private folder of
// the user's in the cache or temporary folder), which only the concatenator writes; a render removes the
// file of its output's data part with the part (forget), and files a killed render left are removed
// once a day old. Where no such folder can be made, the program form keeps no carry (each piece then
// starts from a whole sample).
class CatenaCarry {
public:
    enum class Store { Memory, Files };
    // Where this process keeps carries: in its memory unless set (the program form sets Files first).
    static void use(Store store);

    // The carry kept for the data part whose state is `dataPart` (as fstat gives it); 0 when none is
    // kept for it as it stands.
    static double of(const struct stat& dataPart);
    // Keeps `carry` for the data part whose state is `dataPart`, read after the last write into it.
    // Throws a lean::Failure when the carry's file cannot be written.
    static void keep(const struct stat& dataPart, double carry);
    // Lets go of what is kept, in either store, for the data part at `dataPath` (as on disk), before
    // the render removes it.
    static void forget(const std::string& dataPath);

    // The folder of the program form's files ("" when there is none).
    static std::string folder();
};

}  // namespace tova
