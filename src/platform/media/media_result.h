// Result codes of the media framework's calls, in the HRESULT form the
// system's code checks: negative for failure.
#pragma once

#include <cstdint>

namespace zimra::media {

using HResult = int32_t;

inline constexpr HResult kSOk = 0;
inline constexpr HResult kSFalse = 1;
inline constexpr HResult kEFail = static_cast<HResult>(0x80004005);
inline constexpr HResult kEInvalidArg = static_cast<HResult>(0x80070057);
inline constexpr HResult kEFileNotFound = static_cast<HResult>(0x80070002);  // HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)
inline constexpr HResult kENotFound = static_cast<HResult>(0x80070490);      // HRESULT_FROM_WIN32(ERROR_NOT_FOUND)

constexpr bool Succeeded(HResult hr) { return hr >= 0; }
constexpr bool Failed(HResult hr) { return hr < 0; }

}  // namespace zimra::media
