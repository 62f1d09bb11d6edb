// The registry file's text: the Windows ".reg" export format, version 5.00.
//
//   Windows Registry Editor Version 5.00
//
//   [HKEY_CURRENT_USER\Software\Zimra Labs\zimra\v2.5 Settings]
//   "ExportMode"=dword:00000001
//   "ExportPath"="C:\\media"
//   "Data"=hex:01,02,03
//   @="the default value"
//
// Written as UTF-8 with LF line ends, no byte order mark. Read: UTF-8 (a byte
// order mark is skipped, CR LF line ends are accepted) or UTF-16LE with its
// byte order mark, as Windows' registry editor writes it.
//
// Every key gets its own section (so empty keys survive), subkeys in their
// stable order and values in the order they were set. A root gets a section
// only when it holds values. Keys of HKEY_CLASSES_ROOT are stored under
// HKEY_LOCAL_MACHINE\Software\Classes; a [HKEY_CLASSES_ROOT\...] section read
// from a file goes there too.
//
// Values:
//   dword:XXXXXXXX      REG_DWORD (eight hex digits written, one to eight read)
//   "text"              REG_SZ
//   hex:01,02           REG_BINARY (long lists wrapped with ",\" and an
//                       indented next line, as the registry editor does)
//   hex(N):01,02        any other type N, its raw data; hex(1) is read as a
//                       UTF-16LE REG_SZ, hex(4) of four bytes is a REG_DWORD
//
// Quoted names and texts escape a backslash as \\ and a double quote as \",
// as the format has it. So that a text of any bytes round-trips and can
// never break a line or make the file invalid UTF-8, this format also writes
// \n, \r and \t for those controls and \xHH for every other control byte
// (0x00-0x1F, 0x7F) and every byte that is not part of valid UTF-8. A file
// written by the registry editor never holds these escapes (it always doubles
// a backslash), so reading stays compatible with it.
//
// Not accepted (the file then counts as unreadable): a missing first line,
// lines outside a section, unknown roots, deletion entries ("[-key]",
// "name"=-), malformed values or names, data beyond kMaxValueDataBytes.
// Blank lines and lines starting with ";" are skipped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/reg_tree.h"

namespace zimra {

inline constexpr std::string_view kRegTextHeader = "Windows Registry Editor Version 5.00";

struct [[nodiscard]] RegTextParse {
    bool ok = false;
    size_t line = 0;    // 1-based line of the fault (of the decoded text)
    std::string error;  // what is wrong there
};

// Reads a registry file's bytes into `tree` (added to what it holds).
RegTextParse ParseRegText(std::span<const uint8_t> bytes, RegTree& tree);

// The registry file's text for `tree`.
std::string FormatRegText(const RegTree& tree);

// A name or text in quotes, escaped as above.
std::string QuoteRegString(std::string_view text);

}  // namespace zimra
