// The configuration record parser over any text, as it arrives from the network or the preferences.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "game/services/ModelConfigGameServer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto config = wb::ModelConfigGameServer::Parse(text);
    if (config && config != wb::ModelConfigGameServer::Parse(text)) {
        std::abort();  // parsing is deterministic
    }
    return 0;
}
