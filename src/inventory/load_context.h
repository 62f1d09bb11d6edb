// What the inventory's loaders work with on the loading thread: the
// registry, the media framework's services over it, the container they
// fill, and the messages they leave for the user-interface thread (the
// loading thread shows none itself).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "inventory/codec_inventory.h"
#include "platform/media/dmo_services.h"
#include "platform/media/driver_services.h"
#include "platform/media/filter_mapper.h"
#include "platform/registry.h"

namespace zimra {

class Registry;

// The filter instance keys the instance search looks through, with their
// values, read once for a whole load.
struct InstanceKeys {
    struct Instance {
        std::string key;
        std::vector<RegNamedValue> values;
        const RegValue* Find(std::string_view name) const;
    };
    struct Parent {
        RegRoot root;
        std::string category;  // the category's key name (the device enumerator's subkey)
        std::vector<Instance> instances;
    };
    std::vector<Parent> parents;  // the three category keys, then the device enumerator's
};

struct LoadContext {
    LoadContext(Registry& registry, CCodecInventory& inventory);

    // The instance keys, read at the first call and kept for the context's
    // life (a rewrite changes the registry, not this copy).
    const InstanceKeys& Instances();

    Registry& registry;
    CCodecInventory& inventory;
    media::PluginVersions plugins;
    media::FilterMapper mapper;
    media::AcmDrivers acm;
    media::VfwCodecs vfw;
    media::InstallableDrivers drivers;
    media::DmoServices dmo;

private:
    std::optional<InstanceKeys> instances_;
};

// The version texts of a file: those of the GStreamer plugin it is, from the
// registrar's book. False (and nothing filled) for any other file.
bool ReadVersionStrings(const LoadContext& ctx, const std::string& path, VersionStrings& out);
// True when the path names an existing file; a bare file name also counts
// when a folder of PATH holds it.
bool FileExists(const std::string& path);

}  // namespace zimra
