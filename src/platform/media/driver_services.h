// The Windows driver services the inventory calls, over the registry and the
// registrar's book: the Audio Compression Manager's drivers and format tags,
// Video for Windows codecs, and installable drivers by alias. A driver is
// there when its registry entries are and the plugin file that serves it
// exists; nothing here loads codec code.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/media/media_result.h"
#include "platform/media/plugin_book.h"

namespace zimra {
class Registry;
}

namespace zimra::media {

// The parts of the ACM driver details the system reads.
struct AcmDriverDetails {
    uint32_t cFormatTags = 0;
    std::string szShortName;
    std::string szLongName;
};

struct AcmFormatTagDetails {
    uint32_t dwFormatTagIndex = 0;
    uint32_t dwFormatTag = 0;
    uint32_t cbFormatSize = 0;
    std::string szFormatTag;
};

// An ACM driver is named by its alias ("msacm.avdec_mp3").
struct AcmDriverId {
    std::string alias;
};
struct AcmDriverHandle {
    std::string alias;
    std::vector<uint32_t> tags;
};

class AcmDrivers {
public:
    explicit AcmDrivers(Registry& registry) : registry_(registry) {}
    // Calls `callback` once per enabled driver, in alias order (ignoring
    // letter case), while it gives true. Enabled: a driver-cache entry, a
    // Drivers32 entry whose file exists, and not disabled in the user's
    // priority list.
    HResult DriverEnum(const std::function<bool(const AcmDriverId&)>& callback) const;
    HResult DriverDetails(const AcmDriverId& id, AcmDriverDetails& out) const;
    HResult DriverOpen(const AcmDriverId& id, AcmDriverHandle& out) const;
    void DriverClose(AcmDriverHandle& handle) const { handle = {}; }
    HResult FormatTagDetails(const AcmDriverHandle& handle, uint32_t index, AcmFormatTagDetails& out) const;

private:
    Registry& registry_;
};

// The plugin texts of the file a driver or filter is served by, from the
// registrar's book, read once.
class PluginVersions {
public:
    explicit PluginVersions(Registry& registry);
    bool Find(const std::string& file, PluginEntry& out) const { return FindPluginOfFile(book_, file, out); }

private:
    std::vector<PluginEntry> book_;
};

// The four-character code 'vidc' of video codecs.
inline constexpr uint32_t kIcTypeVideo = 0x63646976;
inline constexpr uint32_t kIcModeQuery = 4;

struct IcInfo {
    uint32_t fccType = 0;
    uint32_t fccHandler = 0;
    std::string szName;         // at most 15 characters
    std::string szDescription;  // at most 127
    std::string szDriver;       // the driver file
};

struct VfwCodecHandle {
    uint32_t fccType = 0;
    uint32_t fccHandler = 0;
    std::string alias;  // vidc.<fourcc>
    std::string file;
};

class VfwCodecs {
public:
    VfwCodecs(Registry& registry, const PluginVersions& plugins) : registry_(registry), plugins_(plugins) {}
    // Opens the codec of a FourCC handler: its Drivers32 entry must name an
    // existing plugin file of the registrar's book.
    std::optional<VfwCodecHandle> ICOpen(uint32_t fccType, uint32_t fccHandler, uint32_t mode) const;
    bool ICGetInfo(const VfwCodecHandle& handle, IcInfo& out) const;
    void ICClose(VfwCodecHandle& handle) const { handle = {}; }

private:
    Registry& registry_;
    const PluginVersions& plugins_;
};

struct DriverHandle {
    std::string alias;
    std::string file;
};

class InstallableDrivers {
public:
    explicit InstallableDrivers(Registry& registry) : registry_(registry) {}
    // The driver of an alias, through Drivers32; none when its file is missing.
    std::optional<DriverHandle> OpenDriver(const std::string& alias) const;
    // The file of the driver's module.
    std::string DriverModuleFile(const DriverHandle& handle) const { return handle.file; }
    void CloseDriver(DriverHandle& handle) const { handle = {}; }

private:
    Registry& registry_;
};

// The Drivers32 entry of an alias.
std::optional<std::string> ReadDrivers32Entry(Registry& registry, const std::string& alias);
// The ACM driver alias's place in the user's priority list: (priority, disabled).
std::pair<int, bool> AcmPriorityOf(Registry& registry, const std::string& alias);

}  // namespace zimra::media
