// The filter mapper: the registered filter instances that match a query, as
// monikers whose property bags read the instance's values. Instances are the
// subkeys of the DirectShow Filters, video compressor and audio compressor
// categories; their FilterData says what pins and types they have.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "parsers/codecdb/media_type.h"
#include "platform/media/filter_data.h"
#include "platform/media/media_result.h"

namespace zimra {
class Registry;
}

namespace zimra::media {

// One instance key below HKEY_CLASSES_ROOT.
struct FilterMoniker {
    std::string key;
};

// The values of one instance key.
class PropertyBag {
public:
    PropertyBag(Registry& registry, std::string key) : registry_(registry), key_(std::move(key)) {}
    std::optional<std::string> ReadText(std::string_view name) const;
    std::optional<std::vector<uint8_t>> ReadBytes(std::string_view name) const;
    std::optional<uint32_t> ReadDword(std::string_view name) const;

private:
    Registry& registry_;
    std::string key_;
};

struct FilterQuery {
    bool exactMatch = true;  // a registered null type matches only a null type asked for
    uint32_t minimumMerit = 0;
    bool inputNeeded = false;
    std::vector<MediaTypePair> inputTypes;  // {null, null} asks for any type
    bool render = false;                    // an input pin must render
    bool outputNeeded = false;
    std::vector<MediaTypePair> outputTypes;
};

class FilterMapper {
public:
    explicit FilterMapper(Registry& registry) : registry_(registry) {}

    // The matching instances, by merit (highest first), then category
    // (DirectShow Filters, video compressors, audio compressors), then
    // instance name. An instance whose FilterData cannot be parsed matches a
    // query for any types that asks for no renderer, so that it is listed
    // and its fault shown; one without FilterData has no pins and matches
    // nothing.
    HResult EnumMatchingFilters(const FilterQuery& query, std::vector<FilterMoniker>& out) const;
    PropertyBag BindToStorage(const FilterMoniker& moniker) const { return PropertyBag(registry_, moniker.key); }

    // IFilterMapper2::RegisterFilter in the DirectShow Filters category, no
    // instance name: the filter's instance key (named by its CLSID) with
    // its name, CLSID and the structure's FilterData (a version-1 structure
    // is converted). The class key is the caller's.
    HResult RegisterFilter(const Guid& clsid, std::string_view name, const RegFilter2& filter);
    // IFilterMapper2::UnregisterFilter: removes that instance; 0x80070002
    // (file not found) when there is none.
    HResult UnregisterFilter(const Guid& clsid);

    // The IAMFilterData calls.
    FilterDataParse Parse(std::span<const uint8_t> blob) const { return ParseFilterData(blob); }
    FilterDataBuild Create(const RegFilter2& filter) const { return CreateFilterData(filter); }

private:
    Registry& registry_;
};

// The categories the mapper enumerates, in its order.
std::vector<Guid> MapperCategories();

}  // namespace zimra::media
