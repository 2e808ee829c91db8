// Fuzzes the preference store's reading of its file. A file that the store reads is saved again
// as a file that reads back to the same values (saving it once more gives the same bytes); a
// file it refuses is kept aside byte for byte and the store starts empty.

#include <filesystem>

#include "engine/core/Player.h"
#include "engine/core/Prefs.h"
#include "fuzz/FuzzSupport.h"

namespace {

namespace fs = std::filesystem;

// Saves what the store holds, whether or not it changed.
std::string SaveAll(const fs::path& folder) {
    engine::Prefs::SetInt("\x01fuzz", 0);
    engine::Prefs::DeleteKey("\x01fuzz");
    stg_fuzz::Check(engine::Prefs::Save(), "the store saves");
    return stg_fuzz::ReadBytes(folder / engine::Prefs::kFileName);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fs::path folder = stg_fuzz::WorkFolder() / "prefs";
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    fs::create_directories(folder);
    const std::string_view input = stg_fuzz::AsText(data, size);
    stg_fuzz::WriteBytes(folder / engine::Prefs::kFileName, input);

    std::string saved;
    {
        engine::Player player;
        engine::ScopedLogCapture log;
        stg_fuzz::Check(engine::Prefs::Open(folder), "the folder opens");
        if (log->Count(engine::LogLevel::Error) > 0) {
            stg_fuzz::Check(stg_fuzz::ReadBytes(folder / "prefs.json.corrupt") == input,
                            "a refused file is kept aside as it was");
            return 0;
        }
        saved = SaveAll(folder);
    }
    engine::Player player;
    engine::ScopedLogCapture log;
    stg_fuzz::Check(engine::Prefs::Open(folder), "the folder opens again");
    stg_fuzz::Check(log->Count(engine::LogLevel::Error) == 0, "a saved file reads back");
    stg_fuzz::Check(SaveAll(folder) == saved, "a saved file saves as the same bytes");
    return 0;
}
