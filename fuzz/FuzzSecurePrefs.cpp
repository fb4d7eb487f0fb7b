// Arbitrary stored strings through the encrypted preference layer: decrypting and reading a record
// never crash; whatever decrypts is valid UTF-8; a record that is read back re-serialises and
// parses to the same values.
//
// The first byte picks the path: 0 the input as a stored (Base64) value, 1 the input as the plain
// record text (encrypted first, so the XML reader sees it), 2 the input stored in the real
// preference store under the record's key and read through SecureDataManager.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "engine/core/Log.h"
#include "engine/text/Utf8.h"
#include "engine/storage/Paths.h"
#include "engine/storage/Prefs.h"
#include "services/EventConditions.h"
#include "services/SecureDataManager.h"
#include "services/SecurePlayerPrefs.h"

using game::EventConditions;
using game::SecureDataManager;
using game::SecurePlayerPrefs;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::setLogLevel(engine::LogLevel::Error);
    const auto dir = std::filesystem::temp_directory_path() / ("knockout-fuzz-prefs-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    engine::Paths::setDataDir(dir.string());
    if (SecurePlayerPrefs::Encrypt("probe").empty()) std::abort();  // no key: the run would test nothing
    return 0;
}

namespace {

void checkRecord(const std::string& plain) {
    std::string error;
    const auto record = SecureDataManager<EventConditions>::tryDeserialize(plain, &error);
    if (!record) return;
    const std::string again = SecureDataManager<EventConditions>::SerializeObject(*record);
    const auto back = SecureDataManager<EventConditions>::tryDeserialize(again, &error);
    if (!back || !(*back == *record)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
    switch (data[0] % 3) {
        case 0: {
            const auto plain = SecurePlayerPrefs::TryDecrypt(input);
            if (plain) {
                if (!engine::text::isValidUtf8(*plain)) std::abort();
                if (SecurePlayerPrefs::Decrypt(SecurePlayerPrefs::Encrypt(*plain)) != *plain) std::abort();
                checkRecord(*plain);
            }
            break;
        }
        case 1: {
            const auto plain = SecurePlayerPrefs::TryDecrypt(SecurePlayerPrefs::Encrypt(input));
            if (!engine::text::isValidUtf8(input)) {
                if (plain) std::abort();  // ill-formed UTF-8 must not read back as text
            } else if (!plain || *plain != input) {
                std::abort();
            }
            checkRecord(input);
            break;
        }
        default: {
            engine::Prefs::setString(SecurePlayerPrefs::Encrypt("eventcondition"), input);
            (void)SecurePlayerPrefs::GetString("eventcondition");
            (void)SecureDataManager<EventConditions>("eventcondition").Get();
            break;
        }
    }
    return 0;
}
