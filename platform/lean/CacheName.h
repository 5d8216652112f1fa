#pragma once

#include <cstdint>
#include <string_view>

namespace tova::lean {

// The names of the render cache's files, as the editor makes them and as the editor and the batch
// runner delete them:
//
//   <note index>_<sample>_<note name>_<required length>_<digest>.wav
//
// - note index: decimal without leading zeros, a 32-bit index;
// - sample: any text ("_" included; empty too);
// - note name: a pitch class of the note-name tables ("C", "C#", "Db", "C♯", "D♭", ...) followed by a
//   decimal octave without leading zeros, or nothing (a note too low to be named);
// - required length: a number as the single-precision text writes it ("550", "-50", "12.5", "1E+08",
//   "1.#INF");
// - digest: eight lower-case hexadecimal digits;
// - ".wav" as written.
// A name of any other form is not the cache's, whatever it starts with: a folder the user shares with
// the cache ("0_intro.wav", "01_track.wav") keeps every file of its own.

// The note index of a cache name, or -1 when the name is not of that form.
std::int32_t renderCacheNoteIndex(std::u16string_view name);

}  // namespace tova::lean
