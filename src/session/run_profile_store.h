// A settings store for one run: everything passes through to the stored
// settings except writes of the values that the run only borrows (the
// console's export options, codec interaction while no inventory exists).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "session/settings.h"

namespace zimra {

// A store that passes everything through to another, except writes of the
// values this run only borrows.
class RunProfileStore : public ProfileStore {
public:
    explicit RunProfileStore(ProfileStore& inner) : inner_(inner) {}
    void HoldBack(std::string name) { heldBack_.push_back(std::move(name)); }

    std::optional<uint32_t> GetInt(std::string_view name) override { return inner_.GetInt(name); }
    std::optional<std::string> GetString(std::string_view name) override { return inner_.GetString(name); }
    bool WriteInt(std::string_view name, uint32_t value) override {
        return IsHeldBack(name) || inner_.WriteInt(name, value);
    }
    bool WriteString(std::string_view name, std::string_view value) override {
        return IsHeldBack(name) || inner_.WriteString(name, value);
    }
    void BeginWrites() override { inner_.BeginWrites(); }
    bool EndWrites() override { return inner_.EndWrites(); }

private:
    bool IsHeldBack(std::string_view name) const {
        for (const std::string& n : heldBack_)
            if (n == name) return true;
        return false;
    }
    ProfileStore& inner_;
    std::vector<std::string> heldBack_;
};

}  // namespace zimra
