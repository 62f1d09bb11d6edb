// Where the media framework's registrations live in the registry.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "parsers/codecdb/guid.h"

namespace zimra::media {

// HKEY_CLASSES_ROOT: class keys "CLSID\{clsid}" with "InprocServer32", and
// the filter instances of a category below "CLSID\{category}\Instance".
inline constexpr std::string_view kClsidKey = "CLSID";
inline constexpr std::string_view kInprocServerKey = "InprocServer32";
std::string ClassKey(std::string_view clsidText);
std::string InstancesKey(const Guid& category);

// HKEY_LOCAL_MACHINE: the installable drivers and the ACM driver cache.
inline constexpr std::string_view kDrivers32Key = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Drivers32";
inline constexpr std::string_view kDriverCacheKey = "SOFTWARE\\Microsoft\\AudioCompressionManager\\DriverCache";

// HKEY_CURRENT_USER: the user's ACM priority list and the device enumerator's cache.
inline constexpr std::string_view kAcmPriorityKey =
    "Software\\Microsoft\\Multimedia\\Audio Compression Manager\\Priority v4.00";
inline constexpr std::string_view kDeviceEnumeratorKey = "Software\\Microsoft\\ActiveMovie\\devenum";

// HKEY_CLASSES_ROOT: the DMOs by category, and each DMO's key.
inline constexpr std::string_view kDmoKey = "DirectShow\\MediaObjects";
inline constexpr std::string_view kDmoCategoriesKey = "DirectShow\\MediaObjects\\Categories";

// HKEY_LOCAL_MACHINE: the registrar's own book of what it registered.
inline constexpr std::string_view kPlatformKey = "SOFTWARE\\Zimra Labs\\Media Platform";
inline constexpr std::string_view kPluginsKey = "SOFTWARE\\Zimra Labs\\Media Platform\\Plugins";
inline constexpr std::string_view kFactoriesKey = "SOFTWARE\\Zimra Labs\\Media Platform\\Factories";
inline constexpr std::string_view kVfwBookKey = "SOFTWARE\\Zimra Labs\\Media Platform\\Vfw";
inline constexpr std::string_view kAcmBookKey = "SOFTWARE\\Zimra Labs\\Media Platform\\Acm";

// Value names of an instance key.
inline constexpr std::string_view kFriendlyName = "FriendlyName";
inline constexpr std::string_view kClsidValue = "CLSID";
inline constexpr std::string_view kFilterDataValue = "FilterData";
inline constexpr std::string_view kFccHandlerValue = "FccHandler";
inline constexpr std::string_view kAcmIdValue = "AcmId";

// The instance key name of an ACM driver's format tag in the audio
// compressor category ("msacm.avdec_mp3:0055"), and whether an instance key
// name is one of that driver's.
std::string AcmInstanceName(std::string_view alias, uint32_t tag);
bool IsAcmInstanceOf(std::string_view instanceName, std::string_view alias);

// The text form of a GUID as class keys and CLSID values hold it.
std::string GuidText(const Guid& guid);

}  // namespace zimra::media
