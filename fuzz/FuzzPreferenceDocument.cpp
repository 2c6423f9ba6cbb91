// The preference file's loader over any text, as it may be found on the disk: whatever it reads, it
// writes back as a text that reads as the same values and is written again byte for byte.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/prefs/PreferenceDocument.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    wb::Log::SetQuiet(true);  // a warning per odd value would drown the fuzzer's own output
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto values = wb::ReadPreferenceDocument(text, "fuzz");
    if (!values) {
        return 0;
    }
    const std::string written = wb::WritePreferenceDocument(*values);
    const auto reread = wb::ReadPreferenceDocument(written, "fuzz");
    if (!reread || *reread != *values || wb::WritePreferenceDocument(*reread) != written) {
        std::abort();  // a value changed on its way through the file
    }
    return 0;
}
