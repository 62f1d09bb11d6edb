// zimra-cli-codecs: the console's codec commands (zimra-cli --codecs execs
// it). Loads the codec inventory, registering GStreamer's plugins first when
// they changed, and prints it.
#include <unistd.h>

#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/cli/codec_list.h"
#include "app/cli/export_options.h"
#include "app/cli/json_writer.h"
#include "app/cli/stderr_messages.h"
#include "inventory/inventory_loader.h"
#include "parsers/codecdb/codec_data_file.h"
#include "platform/crash/crash_record.h"
#include "platform/crash/intercept.h"
#include "platform/crash/module_lookup.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/registry_profile_store.h"
#include "session/settings.h"

namespace {

using namespace zimra;

constexpr const char* kUsage =
    "Usage: zimra-cli --codecs [--json]\n"
    "  --codecs        list the installed codecs and filters: index, type, format,\n"
    "                  name, merit, file and problem, one per line\n"
    "  --json          the list as one JSON array\n";

// The registration's progress, on a terminal only, on one line.
class Progress {
public:
    explicit Progress(bool shown) : shown_(shown) {}
    void Show(std::pair<int, int> progress) {
        if (!shown_ || progress.second <= 0 || progress.first == last_) return;
        last_ = progress.first;
        std::cerr << "\rRegistering the installed codecs: " << progress.first << " of " << progress.second
                  << std::flush;
        printed_ = true;
    }
    void End() {
        if (printed_) std::cerr << "\rRegistering the installed codecs: done                    \n";
        printed_ = false;
    }

private:
    bool shown_;
    bool printed_ = false;
    int last_ = -1;
};

}  // namespace

int main(int argc, char** argv) {
    bool json = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--codecs") continue;
        if (a == "--json") {
            json = true;
        } else if (a == "--help" || a == "-h") {
            std::cout << kUsage;
            return 0;
        } else {
            std::cerr << "zimra-cli: " << (a.starts_with("-") ? "unknown option with --codecs: " : "no files with --codecs: ")
                      << a << "\n"
                      << kUsage;
            return 2;
        }
    }

    InstallCrashHandlers();
    StderrMessages messages;
    const std::string programDir = ProgramDirectory();
    const std::filesystem::path folder = DefaultRegistryFolder();
    Registry registry(folder, messages);
    RegistryProfileStore savedStore = SettingsProfileStore(registry);
    RunProfileStore store(savedStore);
    CAppSettings settings;
    settings.LoadSettings(store, programDir);
    // As for the analysis: this run does not change the codec switch.
    store.HoldBack("UseCodecInfo");

    auto codecs = std::make_shared<CCodecDataFile>();
    if (!codecs->LoadCodecDataFile(messages, programDir)) {
        ShowCodecDataFileFatal(messages);
        return 3;
    }

    int status = 0;
    {
        InventoryLoader loader({folder, OwnProgramFile(), codecs}, settings, messages);
        Progress progress(::isatty(STDERR_FILENO) != 0);
        const bool ready = loader.WaitForInventory(1, [&] { progress.Show(loader.RegistrationProgress()); });
        progress.End();
        CrashRecord crash = ReadCrashRecord();
        if (crash.nCrashState != kCrashNone) {
            std::cerr << "zimra-cli: a crash was intercepted while collecting codec information";
            if (!crash.szCrashModule.empty()) std::cerr << " in " << crash.szCrashModule;
            if (!crash.szCrashCodec.empty()) std::cerr << " (" << crash.szCrashCodec << ")";
            std::cerr << "\n";
        }
        std::shared_ptr<const CCodecInventory> inventory = loader.Inventory();
        if (!ready || !inventory || !inventory->bLoaded.load()) {
            std::cerr << "zimra-cli: the codec inventory could not be loaded\n";
            status = 1;
        }
        if (inventory) {
            if (json) {
                JsonWriter writer(std::cout);
                WriteCodecListJson(writer, *inventory);
                writer.Flush();
                std::cout << "\n";
            } else {
                WriteCodecList(std::cout, *inventory);
            }
        }
        std::cout.flush();
        if (!ready) {
            // A load still running (past the wait) is codec code that may
            // never return: end here without waiting for it.
            std::cerr.flush();
            ::_exit(status);
        }
    }
    return status;
}
