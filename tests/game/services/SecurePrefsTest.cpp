/*
 * Checks encrypted preferences on two levels: single values through SecurePlayerPrefs, and whole
 * XML records that SecureDataManager keeps in the same store. Tests often read or write
 * engine::Prefs directly under Encrypt(name), which works because the same text and key give the
 * same cipher text each time. The key, the settings and the store are shared between tests, so the
 * fixture moves the data to a temporary folder, reloads the key first and puts the default back
 * afterwards. A changed "prefs-key" setting is followed by reloadKey() before the tests rely on
 * it.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/storage/Prefs.h"
#include "services/EventConditions.h"
#include "services/SecureDataManager.h"
#include "services/SecurePlayerPrefs.h"
#include "support/OpenSslCli.h"
#include "support/TempDir.h"

using game::EventConditions;
using game::SecureDataManager;
using game::SecurePlayerPrefs;

namespace {

// The default key of content/config/secure-prefs.json.
const std::string kDefaultKey = "Hv3Rt8Wq1Lx6Zp4Mc9Bn2Ys7Fe5Dj0Ku";

struct SecurePrefsTest : ::testing::Test {
    void SetUp() override {
        dir.useAsDataDir();
        SecurePlayerPrefs::reloadKey();
    }
    // One test leaves "too short" in the settings. Without the default and the reload, a later
    // test in the same process would start from that key. The member dir outlives this method, so
    // the folder still exists while Prefs is reset.
    void TearDown() override {
        if (engine::Settings::has("prefs-key")) engine::Settings::set("prefs-key", kDefaultKey);
        SecurePlayerPrefs::reloadKey();
        engine::Prefs::reset();
    }
    testing_support::TempDir dir;
};

TEST_F(SecurePrefsTest, TheKeyIsTheConfiguredDefaultAndMatchesTheOpensslTool) {
    EXPECT_EQ(std::string(SecurePlayerPrefs::keyArray.begin(), SecurePlayerPrefs::keyArray.end()), kDefaultKey);
    // The cases cover plain ASCII, no bytes at all, markup, and Korean text whose UTF-8 characters
    // take several bytes each. A missing tool skips the test at the first case, after the key
    // check above has already run.
    for (const std::string plain : {"eventcondition", "", "<?xml version=\"1.0\"?>", "보상 완료"}) {
        const auto reference = testing_support::opensslEncrypt(kDefaultKey, plain);
        if (!reference) GTEST_SKIP() << "openssl command line tool not available";
        EXPECT_EQ(SecurePlayerPrefs::Encrypt(plain), *reference) << plain;
        EXPECT_EQ(SecurePlayerPrefs::Decrypt(*reference), plain);
    }
}

TEST_F(SecurePrefsTest, AnEmptyStringIsOneBlockOfPadding) {
    // Padding is added even to nothing, so the cipher text is one full block of 16 bytes. Base64
    // turns each started group of 3 bytes into 4 characters: 6 groups make 24, with '=' filling
    // the last one.
    const std::string e = SecurePlayerPrefs::Encrypt("");
    EXPECT_EQ(e.size(), 24u) << "16 bytes in Base64";
    EXPECT_EQ(e.back(), '=');
    // The optional tells a decrypted empty string from a failure, which GetString cannot do
    // because it gives "" for both.
    EXPECT_EQ(SecurePlayerPrefs::TryDecrypt(e), std::optional<std::string>(""));
}

TEST_F(SecurePrefsTest, NamesAreStoredEncryptedAndOneNameIsOneEntry) {
    SecurePlayerPrefs::SetString("eventcondition", "first");
    SecurePlayerPrefs::SetString("eventcondition", "second");
    EXPECT_TRUE(SecurePlayerPrefs::HasKey("eventcondition"));
    EXPECT_FALSE(engine::Prefs::hasKey("eventcondition")) << "the plain name is nowhere in the store";
    // The entry can be found only because encrypting the name again yields the same text. With a
    // random part in the cipher text, each SetString would add a new entry and HasKey would find
    // none.
    const std::string storedKey = SecurePlayerPrefs::Encrypt("eventcondition");
    EXPECT_EQ(engine::Prefs::getString(storedKey), SecurePlayerPrefs::Encrypt("second")) << "overwritten in place";
    EXPECT_EQ(SecurePlayerPrefs::GetString("eventcondition"), "second");

    // Written past the encryption, so the store now holds two entries for one name: the raw name
    // and its cipher text. Deleting the encrypted one must leave this one alone.
    engine::Prefs::setString("eventcondition", "plain");
    EXPECT_EQ(SecurePlayerPrefs::GetString("eventcondition"), "second") << "a plain entry is another entry";
    SecurePlayerPrefs::DeleteKey("eventcondition");
    EXPECT_FALSE(SecurePlayerPrefs::HasKey("eventcondition"));
    EXPECT_EQ(engine::Prefs::getString("eventcondition"), "plain");
    SecurePlayerPrefs::DeleteAll();
    EXPECT_FALSE(engine::Prefs::hasKey("eventcondition")) << "DeleteAll clears plain entries too";
}

TEST_F(SecurePrefsTest, TypedValuesUseTheirTextForms) {
    SecurePlayerPrefs::SetInt("i", -42);
    SecurePlayerPrefs::SetFloat("f", 1.25f);
    SecurePlayerPrefs::SetBool("t", true);
    SecurePlayerPrefs::SetBool("b", false);
    SecurePlayerPrefs::SetString("mixed", "tRuE");
    // GetString shows the text that the typed setters stored, so the exact spelling is part of the
    // format: "True" and "False" with a capital.
    EXPECT_EQ(SecurePlayerPrefs::GetString("i"), "-42");
    EXPECT_EQ(SecurePlayerPrefs::GetString("t"), "True");
    EXPECT_EQ(SecurePlayerPrefs::GetString("b"), "False");
    EXPECT_EQ(SecurePlayerPrefs::GetInt("i"), -42);
    EXPECT_FLOAT_EQ(SecurePlayerPrefs::GetFloat("f"), 1.25f);
    EXPECT_TRUE(SecurePlayerPrefs::GetBool("t"));
    EXPECT_FALSE(SecurePlayerPrefs::GetBool("b"));
    EXPECT_TRUE(SecurePlayerPrefs::GetBool("mixed")) << "booleans read back without regard to case";

    EXPECT_EQ(SecurePlayerPrefs::GetInt("absent"), 0);
    EXPECT_EQ(SecurePlayerPrefs::GetString("absent"), "");
    // Stored directly, because SetString would write the encryption of "", which is 24 characters
    // long. HasKey looks only at presence and so stays true, while the typed getters fall back to
    // 0 and false.
    engine::Prefs::setString(SecurePlayerPrefs::Encrypt("blank"), "");
    EXPECT_TRUE(SecurePlayerPrefs::HasKey("blank"));
    EXPECT_EQ(SecurePlayerPrefs::GetInt("blank"), 0) << "an empty stored value reads as missing";
    EXPECT_FALSE(SecurePlayerPrefs::GetBool("blank"));
}

TEST_F(SecurePrefsTest, UnreadableValuesReadAsMissingWithOneLineAndStayStored) {
    const std::string notBase64 = "%%% not base64 %%%";
    const std::string wrongCipher = "AAAAAAAAAAAAAAAAAAAAAA==";
    // A well-formed cipher text whose plain bytes are Latin-1, not UTF-8.
    const std::string notUtf8 = SecurePlayerPrefs::Encrypt("\xE9t\xE9");
    // Each value fails at a later step than the one before: Base64 decoding, decryption, then the
    // UTF-8 check on the decrypted bytes.
    for (const std::string& stored : {notBase64, wrongCipher, notUtf8}) {
        engine::Prefs::setString(SecurePlayerPrefs::Encrypt("k"), stored);
        // A new capture per case keeps the counts apart. The count is taken before GetInt, since
        // that is a second read of the same bad value.
        engine::LogCapture log;
        EXPECT_EQ(SecurePlayerPrefs::GetString("k"), "") << stored;
        EXPECT_EQ(log.count("cannot be decrypted"), 1u);
        EXPECT_EQ(SecurePlayerPrefs::GetInt("k"), 0);
        EXPECT_TRUE(SecurePlayerPrefs::HasKey("k"));
        EXPECT_EQ(engine::Prefs::getString(SecurePlayerPrefs::Encrypt("k")), stored) << "left as it was";
    }
}

TEST_F(SecurePrefsTest, TheKeyIsASettingAndAnUnusableKeyWritesNothing) {
    SecurePlayerPrefs::SetString("k", "v");
    engine::Settings::set("prefs-key", std::string(32, 'z'));
    SecurePlayerPrefs::reloadKey();
    // Also proves that the new key is usable: with an unusable one both calls would return "" and
    // compare equal.
    EXPECT_NE(SecurePlayerPrefs::Encrypt("k"), SecurePlayerPrefs::Encrypt("x"));
    // The old entry is not removed. The name now encrypts to a different text, so the lookup
    // misses it.
    EXPECT_FALSE(SecurePlayerPrefs::HasKey("k")) << "another key names other entries";

    engine::LogCapture log;
    // Nine bytes instead of 32. Encrypt then returns "" for names as well as values, so a setter
    // that went on regardless would store under the name "".
    engine::Settings::set("prefs-key", "too short");
    SecurePlayerPrefs::reloadKey();
    EXPECT_TRUE(log.contains("must be 32 bytes"));
    SecurePlayerPrefs::SetString("k2", "v2");
    EXPECT_TRUE(log.contains("not written"));
    EXPECT_EQ(SecurePlayerPrefs::Encrypt("k2"), "");
    EXPECT_FALSE(engine::Prefs::hasKey("")) << "nothing is stored under an empty key";
    EXPECT_EQ(SecurePlayerPrefs::GetString("k"), "");
}

TEST_F(SecurePrefsTest, ARecordRoundTripsThroughANewManager) {
    const EventConditions fresh = SecureDataManager<EventConditions>("eventcondition").Get();
    EXPECT_EQ(fresh, EventConditions{}) << "a first start reads all counters 0";

    SecureDataManager<EventConditions> writer("eventcondition");
    writer.Save(EventConditions{3, 1, 12, 0, 7});
    // The writer keeps the record it had before Save, so the next line needs a new manager to see
    // the stored values.
    EXPECT_EQ(writer.Get(), EventConditions{}) << "Save does not change the object's own record";
    EXPECT_EQ(SecureDataManager<EventConditions>("eventcondition").Get(), (EventConditions{3, 1, 12, 0, 7}));
}

TEST_F(SecurePrefsTest, TheRecordTextIsTheDeclaredXml) {
    // Five different numbers in member order, so two swapped fields would show up in the text, and
    // the -5 shows that the sign survives.
    EXPECT_EQ(SecureDataManager<EventConditions>::SerializeObject(EventConditions{1, 2, 3, 4, -5}),
              "<?xml version=\"1.0\" encoding=\"utf-8\"?><EventConditions><skinChangeCount>1</skinChangeCount>"
              "<weaponChangeCount>2</weaponChangeCount><leaderboardClickCount>3</leaderboardClickCount>"
              "<attackAdCount>4</attackAdCount><defenseAdCount>-5</defenseAdCount></EventConditions>");
    // Starts with the three bytes of a UTF-8 byte-order mark and carries two namespace attributes
    // on the root. Only the second field is present, hence {0, 9, 0, 0, 0}.
    const std::string foreign =
        "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?><EventConditions "
        "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">"
        "<weaponChangeCount>9</weaponChangeCount></EventConditions>";
    EXPECT_EQ(SecureDataManager<EventConditions>::DeserializeObject(foreign), (EventConditions{0, 9, 0, 0, 0}))
        << "byte-order mark and namespace declarations accepted; absent fields keep 0";
}

TEST_F(SecurePrefsTest, ACorruptedRecordReadsAsAFreshOneAndIsNotDeleted) {
    struct Case {
        const char* what;
        std::string storedPlain;  // encrypted before storing; empty = store garbage instead
    };
    for (const Case& c : {Case{"not xml", "this is not xml"},
                          Case{"another record", "<?xml version=\"1.0\"?><Other><x>1</x></Other>"},
                          Case{"bad number", "<EventConditions><skinChangeCount>many</skinChangeCount></EventConditions>"},
                          Case{"out of range", "<EventConditions><skinChangeCount>99999999999</skinChangeCount></EventConditions>"},
                          Case{"not decryptable", ""}}) {
        // The encrypted cases decrypt well and fail later, as XML or as a record, while "garbage"
        // already fails at decryption. For example, 99999999999 is a valid number in valid XML but
        // exceeds 2147483647, the largest 32-bit int.
        const std::string stored = c.storedPlain.empty() ? "garbage" : SecurePlayerPrefs::Encrypt(c.storedPlain);
        engine::Prefs::setString(SecurePlayerPrefs::Encrypt("eventcondition"), stored);
        engine::LogCapture log;
        EXPECT_EQ(SecureDataManager<EventConditions>("eventcondition").Get(), EventConditions{}) << c.what;
        // Counts all lines, not only matching ones: whichever layer finds the fault reports it,
        // and no other layer adds a second line.
        EXPECT_EQ(log.lines().size(), 1u) << c.what;
        EXPECT_EQ(engine::Prefs::getString(SecurePlayerPrefs::Encrypt("eventcondition")), stored) << c.what;
    }
}

}  // namespace
