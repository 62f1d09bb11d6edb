// The DirectShow filters: a pass over the filters with inputs and outputs
// (3) and one over the renderers (6), and the registration lookups they and
// the ACM and DMO loaders share.
#pragma once

#include <cstddef>
#include <string>

#include "inventory/load_context.h"
#include "platform/media/filter_data.h"

namespace zimra {

inline constexpr int kPassFilters = 3;
inline constexpr int kPassRenderers = 6;

void EnumerateDirectShowFilters(LoadContext& ctx, int pass);

// Zeroes the record's FilterData block and fills it from the bag's
// FilterData. False when there is none or it does not parse; `problem`
// then says what is wrong with one that is there (empty when it is absent).
bool ReadMonikerFilterData(const media::PropertyBag& bag, CodecRecord& block, std::string& problem);

// Copies a parsed FilterData into a record's block: at most 6 pins of at
// most 16 types; a type without a subtype is all zero.
void CopyFilterData(const media::RegFilter2& filter, CodecRecord& block);

// The instance search: instances whose text value `valueName` is
// `textValue` (ignoring letter case), or, with no text, whose DWORD value is
// `dwordValue`. With `block`: the last match's FilterData is copied into it.
// With `parsedOut`: the last match's structure (and blob size) is given, or,
// with `rewrite`, the structure is written back as every match's FilterData.
// The result counts the parent keys that had a match.
int FindFilterData(LoadContext& ctx, const std::string& valueName, const std::string& textValue, CodecRecord* block,
                   media::RegFilter2* parsedOut, size_t* sizeOut, bool rewrite, uint32_t dwordValue);

// A CLSID's server file: 0 found, 2 no class key, 3 no InProcServer32 key, 4 no default value.
int InprocServerPath(LoadContext& ctx, const std::string& clsidText, std::string& out);
int InprocServerPathOf(LoadContext& ctx, const Guid& clsid, std::string& out);
// The problem text of a registration looked up; 0 (none) or 2.
int RegistrationProblem(int lookupResult, const std::string& path, std::string& out);

}  // namespace zimra
