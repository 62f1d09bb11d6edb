// Every test program runs with configuration, data and state folders of its
// own, made before any test starts and removed at its end, so that no test
// reads or writes the user's settings (the registry file under
// $XDG_CONFIG_HOME/zimra, the desktop's folders under $XDG_DATA_HOME), and
// the programs that the tests start inherit the same folders. Caches (the
// media framework's plugin registry, fonts) go to one folder of the build
// that all test programs share. A test that needs folders of its own still
// sets them itself.
#include <filesystem>
#include <stdlib.h>
#include <string>

namespace {

struct PrivateConfig {
    std::filesystem::path root;

    PrivateConfig() {
        std::error_code ec;
        std::filesystem::path base = std::filesystem::temp_directory_path(ec);
        if (ec) base = "/tmp";
        std::string pattern = (base / "zimra-test-home-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) return;
        root = pattern;
        for (const char* name : {"config", "data", "state"}) std::filesystem::create_directory(root / name, ec);
        ::setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
        ::setenv("XDG_STATE_HOME", (root / "state").c_str(), 1);
        std::filesystem::create_directories(ZIMRA_TEST_CACHE_DIR, ec);
        ::setenv("XDG_CACHE_HOME", ZIMRA_TEST_CACHE_DIR, 1);
    }
    ~PrivateConfig() {
        std::error_code ec;
        if (!root.empty()) std::filesystem::remove_all(root, ec);
    }
};

const PrivateConfig g_privateConfig;

}  // namespace
