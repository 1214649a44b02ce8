/*
 * Follows values of the key-value store from memory to a real file in temporary folders and back.
 * Setters change memory and mark the store dirty; Save writes and throws on failure, while Flush
 * writes only when dirty and reports failure as false. Restart() drops what is in memory, so the
 * next access loads the file again, and a check of what reached the disk has to call it first.
 * Crashes, damaged files and an unusable folder are produced on purpose to see which values
 * survive.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "Engine/Core/Exception.h"
#include "Engine/Core/MainThread.h"
#include "Engine/Storage/File.h"
#include "Engine/Storage/KeyValueStore.h"
#include "Engine/Storage/Storage.h"
#include "Tests/Support/ConsoleCapture.h"
#include "Tests/Support/TempDir.h"

using Corvel::File;
using Corvel::KeyValueStore;
using Corvel::Testing::ConsoleCapture;
using Corvel::Testing::TempStorageRoots;

namespace {

class KeyValueStoreTests : public ::testing::Test
{
protected:
    void SetUp() override { Corvel::MainThread::Bind(); }
    // The hook is set through a static function and outlives the fixture. It is removed here as
    // well, so that a test which stops early does not make the saves of later tests fail.
    void TearDown() override { File::Internal::SetBeforeRenameHook(nullptr); }

    // A restart: the next use reads the file again.
    static void Restart() { KeyValueStore::Internal::Reset(); }
    std::string StoreFile() const { return m_Roots.Persistent() + "/" + KeyValueStore::FileName; }

    TempStorageRoots m_Roots;
};

} // namespace

TEST_F(KeyValueStoreTests, TypedValuesSurviveSaveAndReloadExactly)
{
    // Values that a decimal round trip easily loses: the sign of zero, the smallest denormal,
    // infinity and the payload of a NaN. 16777217 is 2^24 + 1, which a float cannot hold, so
    // 16777216 is what gets stored.
    const std::vector<float> floats = {1.0f / 3.0f,
                                       -0.0f,
                                       std::numeric_limits<float>::denorm_min(),
                                       std::numeric_limits<float>::max(),
                                       -std::numeric_limits<float>::infinity(),
                                       std::bit_cast<float>(0x7fc01234u), // NaN with a payload
                                       16777217.0f,
                                       0.1f};
    for (std::size_t i = 0; i < floats.size(); ++i)
        KeyValueStore::SetFloat("f" + std::to_string(i), floats[i]);
    KeyValueStore::SetInt("min", std::numeric_limits<std::int32_t>::min());
    KeyValueStore::SetInt("max", std::numeric_limits<std::int32_t>::max());
    KeyValueStore::SetString("zh", "语言");
    KeyValueStore::SetString("empty", "");
    // The explicit length keeps all three bytes; without it the string would end at the zero byte.
    KeyValueStore::SetString("nul", std::string("a\0b", 3));
    KeyValueStore::SetString("", "empty key");
    EXPECT_FALSE(File::Exists(StoreFile())) << "nothing is written before Save";
    KeyValueStore::Save();
    EXPECT_FALSE(KeyValueStore::IsDirty());
    Restart();

    // Bits are compared because a NaN never equals itself and -0.0 equals 0.0. The default 99 is
    // not among the values, so a lost key cannot pass unnoticed.
    for (std::size_t i = 0; i < floats.size(); ++i)
        EXPECT_EQ(std::bit_cast<std::uint32_t>(KeyValueStore::GetFloat("f" + std::to_string(i), 99.0f)),
                  std::bit_cast<std::uint32_t>(floats[i]))
            << i;
    EXPECT_EQ(KeyValueStore::GetInt("min"), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(KeyValueStore::GetInt("max"), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(KeyValueStore::GetString("zh"), "语言");
    // GetString returns "" for a stored empty string and for a missing key alike; TryGetString
    // tells them apart.
    EXPECT_EQ(KeyValueStore::TryGetString("empty"), std::optional<std::string>(""));
    EXPECT_EQ(KeyValueStore::GetString("nul"), std::string("a\0b", 3));
    EXPECT_EQ(KeyValueStore::GetString(""), "empty key");
    EXPECT_EQ(KeyValueStore::GetFilePath(), StoreFile());
}

TEST_F(KeyValueStoreTests, TypesDefaultsAndDeletion)
{
    EXPECT_EQ(KeyValueStore::GetInt("missing"), 0);
    EXPECT_EQ(KeyValueStore::GetInt("missing", 7), 7);
    EXPECT_EQ(KeyValueStore::GetFloat("missing", 1.5f), 1.5f);
    EXPECT_EQ(KeyValueStore::GetString("missing"), "");
    EXPECT_EQ(KeyValueStore::TryGetString("missing"), std::nullopt);
    // Reading a missing key with a default does not store that default.
    EXPECT_FALSE(KeyValueStore::IsDirty());

    KeyValueStore::SetInt("k", 5);
    EXPECT_TRUE(KeyValueStore::IsDirty());
    EXPECT_EQ(KeyValueStore::GetFloat("k", 2.0f), 2.0f) << "another type reads as the default";
    EXPECT_EQ(KeyValueStore::GetString("k", "d"), "d");
    EXPECT_EQ(KeyValueStore::TryGetFloat("k"), std::nullopt);
    KeyValueStore::SetString("k", "now text");
    EXPECT_EQ(KeyValueStore::GetInt("k", -1), -1) << "a set of another type replaces the value";
    EXPECT_EQ(KeyValueStore::GetString("k"), "now text");

    EXPECT_TRUE(KeyValueStore::HasKey("k"));
    EXPECT_TRUE(KeyValueStore::DeleteKey("k"));
    EXPECT_FALSE(KeyValueStore::DeleteKey("k"));
    EXPECT_FALSE(KeyValueStore::HasKey("k"));

    KeyValueStore::SetInt("a", 1);
    KeyValueStore::SetInt("b", 2);
    KeyValueStore::Save();
    // Both keys are on disk at this point. DeleteAll empties memory at once, and the Flush after
    // it carries the deletion to the file.
    KeyValueStore::DeleteAll();
    EXPECT_FALSE(KeyValueStore::HasKey("a"));
    EXPECT_TRUE(KeyValueStore::Flush());
    Restart();
    EXPECT_FALSE(KeyValueStore::HasKey("b")) << "DeleteAll reached the file";

    // Refused writes change nothing.
    EXPECT_THROW(KeyValueStore::SetString("bad", "\xff\xfe"), Corvel::ArgumentException);
    EXPECT_THROW(KeyValueStore::SetInt("\xc0\x80", 1), Corvel::ArgumentException); // overlong encoding
    // The byte e4 opens a three-byte UTF-8 sequence, of which only two bytes are given.
    EXPECT_THROW(KeyValueStore::SetString("half", "\xe4\xb8"), Corvel::ArgumentException);
    EXPECT_FALSE(KeyValueStore::HasKey("bad"));
    // The store was clean after the flush and restart above, so a refused set that still marked it
    // dirty would show here.
    EXPECT_FALSE(KeyValueStore::IsDirty());
}

TEST_F(KeyValueStoreTests, LoadsLazilyAndFlushWritesOnlyChanges)
{
    Corvel::Directory::CreateDirectory(m_Roots.Persistent());
    // Has to be written before the first access to the store, since the file is read then and not
    // again until a restart.
    File::WriteAllText(StoreFile(), R"({"Format":"Corvel.KeyValueStore","Version":1,
        "Entries":{"lang":{"Type":"String","Value":"zh"},"vol":{"Type":"Float","Value":0.25}}})");
    EXPECT_EQ(KeyValueStore::GetString("lang"), "zh");
    EXPECT_EQ(KeyValueStore::GetFloat("vol"), 0.25f);

    // Flush without changes leaves the file alone.
    File::WriteAllText(StoreFile(), "sentinel");
    // The text is not a valid store, so it survives only if Flush writes nothing at all.
    EXPECT_TRUE(KeyValueStore::Flush());
    EXPECT_EQ(File::ReadAllText(StoreFile()), "sentinel");
    KeyValueStore::SetInt("n", 3);
    // The whole store is written from memory, not just the changed key. That is why "lang" is
    // still there after the restart although the file held only "sentinel".
    EXPECT_TRUE(KeyValueStore::Flush());
    Restart();
    EXPECT_EQ(KeyValueStore::GetInt("n"), 3);
    EXPECT_EQ(KeyValueStore::GetString("lang"), "zh");
}

TEST_F(KeyValueStoreTests, CrashBetweenWriteAndRenameKeepsThePreviousFile)
{
    KeyValueStore::SetString("lang", "old");
    KeyValueStore::Save();
    const std::string before = File::ReadAllText(StoreFile());

    KeyValueStore::SetString("lang", "new");
    KeyValueStore::SetInt("extra", 1);
    // Has no base class, so a handler for std::exception does not catch it. Save lets it through,
    // while Flush must still turn it into false.
    struct Crash
    {
    };
    // Throws when the new content has been written but has not yet taken the place of the store
    // file.
    File::Internal::SetBeforeRenameHook([](const std::string&, const std::string&) { throw Crash{}; });
    EXPECT_THROW(KeyValueStore::Save(), Crash);
    EXPECT_TRUE(KeyValueStore::IsDirty()) << "a failed save is not reported as saved";
    EXPECT_EQ(File::ReadAllText(StoreFile()), before);

    // Flush reports the failure instead of throwing, and logs it.
    {
        ConsoleCapture console;
        EXPECT_FALSE(KeyValueStore::Flush());
        EXPECT_EQ(console.Errors().size(), 1u);
    }
    File::Internal::SetBeforeRenameHook(nullptr);

    Restart(); // the process died: what is on disk is the old store, whole
    EXPECT_EQ(KeyValueStore::GetString("lang"), "old");
    EXPECT_FALSE(KeyValueStore::HasKey("extra"));
    KeyValueStore::SetString("lang", "new");
    // Whatever the interrupted saves left behind must not prevent a later one from succeeding.
    KeyValueStore::Save();
    Restart();
    EXPECT_EQ(KeyValueStore::GetString("lang"), "new");
}

TEST_F(KeyValueStoreTests, DamagedFileLoadsEmptyWithAWarning)
{
    // The list goes from text that is no JSON, through a wrong root, format, version or entry
    // container, to single bad entries: 4294967296 is 2^32 and too large for a 32-bit integer, 1.5
    // is no integer, and 1e300 exceeds the largest float, about 3.4e38.
    const std::vector<std::string> damaged = {
        "",
        "{\"Format\":\"Corvel.KeyValueStore\",\"Version\":1,\"Entries\":{\"a\":",
        "[]",
        std::string("\x00\x01garbage", 9),
        R"({"Format":"Other","Version":1,"Entries":{}})",
        R"({"Format":"Corvel.KeyValueStore","Version":2,"Entries":{}})",
        R"({"Format":"Corvel.KeyValueStore","Version":1,"Entries":[]})",
        R"({"Format":"Corvel.KeyValueStore","Version":1,"Entries":{"a":{"Type":"Bool","Value":true}}})",
        R"({"Format":"Corvel.KeyValueStore","Version":1,"Entries":{"a":{"Type":"Int","Value":4294967296}}})",
        R"({"Format":"Corvel.KeyValueStore","Version":1,"Entries":{"a":{"Type":"Int","Value":1.5}}})",
        R"({"Format":"Corvel.KeyValueStore","Version":1,"Entries":{"a":{"Type":"Float","Value":1e300}}})",
        R"({"Format":"Corvel.KeyValueStore","Version":1,"Entries":{"a":{"Type":"String","Value":5}}})",
        R"({"Format":"Corvel.KeyValueStore","Version":1,"Entries":{"a":{"Type":"Int"}}})",
    };
    Corvel::Directory::CreateDirectory(m_Roots.Persistent());
    for (const std::string& text : damaged) {
        // Without the restart the store would keep the state of the previous round and never read
        // the new text.
        Restart();
        File::WriteAllText(StoreFile(), text);
        // A new capture for each text, so the warning count starts at zero; HasKey below is the
        // access that triggers the load.
        ConsoleCapture console;
        EXPECT_FALSE(KeyValueStore::HasKey("a")) << text;
        ASSERT_EQ(console.Warnings().size(), 1u) << text;
        EXPECT_NE(console.Warnings()[0].find(StoreFile()), std::string::npos);
        EXPECT_EQ(KeyValueStore::GetInt("a", 9), 9);
        EXPECT_EQ(console.Warnings().size(), 1u) << "warned once per load";
    }
    // The next save replaces the damaged file with a sound one.
    KeyValueStore::SetInt("a", 1);
    KeyValueStore::Save();
    Restart();
    EXPECT_EQ(KeyValueStore::GetInt("a"), 1);
}

TEST_F(KeyValueStoreTests, MissingPersistentFolderKeepsValuesInMemoryAndSaveFails)
{
    // A plain file stands where the folder should be, so the folder can be neither opened nor
    // created.
    const std::string blocked = m_Roots.Root().WriteFile("blocked", "not a folder");
    Corvel::Storage::SetPersistentDataPath(blocked);
    ConsoleCapture console;
    KeyValueStore::SetInt("n", 4);
    // Setting a value loads the store first, and that load gives the warning; the value is
    // accepted all the same.
    EXPECT_EQ(console.Warnings().size(), 1u);
    EXPECT_EQ(KeyValueStore::GetInt("n"), 4);
    EXPECT_THROW(KeyValueStore::Save(), Corvel::IOException);
    EXPECT_EQ(File::ReadAllText(blocked), "not a folder");

    // The value is not set again: the failed Save kept it in memory, and the next one writes it
    // under the new path.
    Corvel::Storage::SetPersistentDataPath(m_Roots.Persistent());
    KeyValueStore::Save(); // the folder is there now
    Restart();
    EXPECT_EQ(KeyValueStore::GetInt("n"), 4);
}
