#pragma once

#include <string>
#include <string_view>

namespace tova::lean {

// How the bytes of a text are read: the one rule of the program and its tools for every text file
// (oto.ini, prefix.map, character.txt, projects, settings and ini files, plug-in files, render batches)
// and every text a tool is handed. Text after the UTF-8 byte-order mark EF BB BF is UTF-8 (MarkedUtf8);
// text that is valid UTF-8 and holds a byte above 7F is UTF-8 (Utf8: saved so on this desktop;
// Japanese text in code page 932 is all but never valid UTF-8); any other text is code page 932.
enum class TextEncoding { Cp932, Utf8, MarkedUtf8 };
TextEncoding textEncodingOf(std::string_view bytes);

// Texts the editor hands the tools' library forms and the batches the batch runner reads, decoded as
// textEncodingOf says and answered as UTF-8: code page 932 through iconv "CP932", UTF-8 as it is. An
// invalid byte becomes U+FFFD.
std::string decodeMarkedCp932(std::string_view bytes);

}  // namespace tova::lean
