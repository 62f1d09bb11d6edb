#include "parsers/codecdb/guid.h"

#include <cstdio>

namespace zimra {

namespace {
std::string Format(const Guid& g, const char* format) {
    char buf[kGuidTextLength + 1] = {};
    std::snprintf(buf, sizeof buf, format, g.data1, g.data2, g.data3, g.data4[0], g.data4[1], g.data4[2], g.data4[3],
                  g.data4[4], g.data4[5], g.data4[6], g.data4[7]);
    return buf;
}
}  // namespace

std::string Guid::RegistryText() const { return Format(*this, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}"); }

std::string FormatGuidLower(const Guid& guid) {
    return Format(guid, "{%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x}");
}

}  // namespace zimra
