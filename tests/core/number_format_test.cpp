/*
 * Checks how byte counts become text, using tables of inputs and exact expected strings. Grouping
 * by thousands comes first, then the texts for single units, then the description that combines
 * several units. The tables sit on the borders where precision or unit changes, so a change from
 * cutting digits to rounding them shows up here.
 */
#include "core/number_format.h"

#include <gtest/gtest.h>

namespace zimra {
namespace {

struct NumberCase {
    int64_t n;
    const char* expected;
};

// Inner groups keep their zeros, as in 1,005, and a negative number gives an empty string.
TEST(GroupedNumber, GroupsByThousands) {
    const NumberCase cases[] = {
        {0, "0"},
        {7, "7"},
        {999, "999"},
        {1000, "1,000"},
        {1005, "1,005"},
        {1000000, "1,000,000"},
        {1234567, "1,234,567"},
        {4294967296LL, "4,294,967,296"},
        {-1, ""},
        {100010, "100,010"},
    };
    for (const NumberCase& c : cases) EXPECT_EQ(GroupedNumber(c.n), c.expected) << c.n;
}

// Below 10 units there are two decimals, below 100 one, from 100 none. Digits are cut, not
// rounded: 10239 bytes are 9.999 KB and give 9.99. Less than one whole unit gives an empty string.
TEST(UnitTexts, PrecisionDependsOnSize) {
    const struct {
        std::string (*fn)(int64_t);
        int64_t n;
        const char* expected;
    } cases[] = {
        {KilobyteText, 1023, ""},
        {KilobyteText, 1024, "1.00 KB"},
        {KilobyteText, 10239, "9.99 KB"},
        {KilobyteText, 10240, "10.0 KB"},
        {KilobyteText, 102400, "100 KB"},
        {KilobyteText, -5, ""},
        {MegabyteText, 104857599, "99.9 MB"},
        {MegabyteText, 104857600, "100 MB"},
        {MegabyteText, 1048575, ""},
        {GigabyteText, 107374182400LL, "100 GB"},
        {GigabyteText, 5368709120LL, "5.00 GB"},
        {GigabyteText, 1610612735LL, "1.49 GB"},
        {KilobyteText, 1024LL * 1024 * 1024, "1,048,576 KB"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.fn(c.n), c.expected) << c.n;
}

// The largest unit that fits leads with decimals; smaller ones follow as whole numbers, so
// 5,000,000 / 1024 = 4882.8 appears as 4,882. A negative size leaves just the suffix with its
// leading space.
TEST(SizeDescription, ListsEverySmallerUnit) {
    const NumberCase cases[] = {
        {0, "0 bytes"},
        {1023, "1,023 bytes"},
        {1024, "1.00 KB (or 1,024 bytes)"},
        {5000000, "4.76 MB (or 4,882 KB or 5,000,000 bytes)"},
        {4700000000LL, "4.37 GB (or 4,482 MB or 4,589,843 KB or 4,700,000,000 bytes)"},
        {-3, " bytes"},
    };
    for (const NumberCase& c : cases) EXPECT_EQ(SizeDescription(c.n), c.expected) << c.n;
}

}  // namespace
}  // namespace zimra
