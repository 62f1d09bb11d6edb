#include "platform/media/name_guid.h"

#include <gtest/gtest.h>

#include "platform/media/media_guids.h"

namespace zimra::media {
namespace {

TEST(NameGuid, IsTheVersion5IdentifierOfTheName) {
    // RFC 4122's example: "www.example.com" in the DNS name space.
    const Guid dns = GuidConstant("{6BA7B810-9DAD-11D1-80B4-00C04FD430C8}");
    EXPECT_EQ(NameBasedGuid(dns, "www.example.com").RegistryText(), "{2ED6657D-E927-568B-95E1-2665A8AEA6A2}");
    // A factory's class identifier.
    EXPECT_EQ(NameBasedGuid(kNamespaceFactory, "avdec_mpeg4").RegistryText(), "{4D7F08A8-9A08-5620-AC1E-940A723B1021}");
    EXPECT_NE(NameBasedGuid(kNamespaceFactory, "avdec_mpeg4"), NameBasedGuid(kNamespaceCaps, "avdec_mpeg4"));
    EXPECT_NE(NameBasedGuid(kNamespaceFactory, "avdec_mpeg4"), NameBasedGuid(kNamespaceFactory, "avdec_mpeg2video"));
}

}  // namespace
}  // namespace zimra::media
