// A small strict JSON reader for tests that check the console program's
// output: it rejects anything that is not valid JSON (including invalid UTF-8).
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zimra::test {

struct Json {
    enum class Kind { Null, Bool, Number, String, Array, Object } kind = Kind::Null;
    bool boolean = false;
    double number = 0;
    std::string string;
    std::vector<Json> array;
    std::map<std::string, Json> object;

    // Member or element access; a missing one reads as null.
    const Json& operator[](std::string_view key) const;
    const Json& operator[](size_t index) const;
    bool Has(std::string_view key) const { return object.count(std::string(key)) != 0; }
    const std::string& Str() const { return string; }
};

// Parses a whole text; none when it is not valid JSON.
std::optional<Json> ParseJson(std::string_view text, std::string* error = nullptr);

}  // namespace zimra::test
