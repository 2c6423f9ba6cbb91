// The configuration record parser over any text, as it arrives from the network or the preferences.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/core/Log.h"
#include "game/services/ModelConfigGameServer.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    wb::Log::SetQuiet(true);  // a warning per unreadable field would drown the fuzzer's own output
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    wb::ModelConfigGameServer defaults;
    defaults.admob_show_inter = 1;
    defaults.inter_delay = 60;
    defaults.admob_banner = "built-in";
    const auto config = wb::ModelConfigGameServer::Parse(text, defaults);
    if (config && config != wb::ModelConfigGameServer::Parse(text, defaults)) {
        std::abort();  // parsing is deterministic
    }
    if (config && !wb::ModelConfigGameServer::NestingWithin(text, wb::ModelConfigGameServer::kMaxNesting)) {
        std::abort();  // a document nested too deep never reaches the record
    }
    return 0;
}
