#include "app/cli/file_loads.h"

#include <utility>

namespace zimra {

CliFileLoads::CliFileLoads(std::vector<std::string> named, std::istream* list, size_t loadSize)
    : named_(std::move(named)), list_(list), loadSize_(loadSize > 0 ? loadSize : 1) {}

bool CliFileLoads::Next(std::vector<std::string>& load) {
    load.clear();
    while (load.size() < loadSize_ && nextNamed_ < named_.size()) load.push_back(std::move(named_[nextNamed_++]));
    std::string line;
    while (load.size() < loadSize_ && list_ && std::getline(*list_, line)) {
        if (!line.empty()) load.push_back(std::move(line));
    }
    if (list_ && !*list_) {
        // The end of the list, or a read error: nothing more comes from it.
        listFailed_ = list_->bad();
        list_ = nullptr;
    }
    return !load.empty();
}

}  // namespace zimra
