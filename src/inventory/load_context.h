// What the inventory's loaders work with on the loading thread: the
// registry, the media framework's services over it, the container they
// fill, and the messages they leave for the user-interface thread (the
// loading thread shows none itself).
#pragma once

#include <string>
#include <vector>

#include "inventory/codec_inventory.h"
#include "platform/media/dmo_services.h"
#include "platform/media/driver_services.h"
#include "platform/media/filter_mapper.h"

namespace zimra {

class Registry;

struct LoadContext {
    LoadContext(Registry& registry, CCodecInventory& inventory);

    Registry& registry;
    CCodecInventory& inventory;
    media::PluginVersions plugins;
    media::FilterMapper mapper;
    media::AcmDrivers acm;
    media::VfwCodecs vfw;
    media::InstallableDrivers drivers;
    media::DmoServices dmo;
};

// The version texts of a file: those of the GStreamer plugin it is, from the
// registrar's book. False (and nothing filled) for any other file.
bool ReadVersionStrings(const LoadContext& ctx, const std::string& path, VersionStrings& out);
// True when the path names an existing file; a bare file name also counts
// when a folder of PATH holds it.
bool FileExists(const std::string& path);

}  // namespace zimra
