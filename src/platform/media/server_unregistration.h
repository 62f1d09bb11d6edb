// A server file's own registration calls, as a Windows codec library's
// DllUnregisterServer and DllRegisterServer: here the file is a GStreamer
// plugin (or the running program, which serves the built-in wrappers), and
// the calls remove or add every registry entry the file serves. They work
// per file, as on Windows per library: un-registering libav's plugin takes
// all of its decoders away at once. No plugin code is loaded. Un-registering
// needs no GStreamer; registering anew plans the file's registrations with
// it (RegisterServerFile in registrar.h).
#pragma once

#include <chrono>
#include <filesystem>
#include <string>

namespace zimra {
class Registry;
}

namespace zimra::media {

enum class ServerStatus {
    Ok = 0,
    NoModule = 2,      // the file is not there (or not a file)
    NoEntryPoint = 3,  // it is no plugin the registrations know, nor the program
    CallFailed = 4,    // the registrations could not be written
};

struct [[nodiscard]] ServerResult {
    ServerStatus status = ServerStatus::Ok;
    std::string error;  // why a call failed
};

// Where the registration lock lives and which file is the program's own.
struct ServerCallOptions {
    std::filesystem::path lockFolder;
    std::string programFile;
    std::chrono::milliseconds lockWait{20000};
};

class RegistrationLock;
// Takes the registration lock for a server call; false, with the result
// set, when another program holds it past the wait.
bool LockForServerCall(RegistrationLock& lock, const ServerCallOptions& options, ServerResult& result);

// Removes every entry whose server or driver file is `file`: class keys,
// filter instances of those classes, Video for Windows and ACM driver entries
// with their instances, and marks the plugin unregistered in the book (so
// that no later registration brings it back, and its factories get rank
// NONE where the user's ranks are applied).
ServerResult UnregisterServerFile(Registry& registry, const std::string& file, const ServerCallOptions& options);

// Whether a file is there to be loaded: an existing regular file.
bool IsServerFile(const std::string& file);

}  // namespace zimra::media
