/*
 * Checks RegistryStore, which keeps the CurrentUser hive in one file written as registry export
 * text and reports problems through a callback, here gathered in reports_. Each call to store()
 * opens a new store on the same file, so reopening reads back what an earlier store wrote. The
 * tests cover typed round trips, the exact file text, case-insensitive lookup, refused writes,
 * file mode, key-tree deletion, damaged files set aside, import merging and two processes writing
 * the same file.
 */
#include "platform/registry_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/temp_dir.h"

namespace fs = std::filesystem;
using namespace orvane::platform;
using orvane::test::readFile;
using orvane::test::TempDir;
using orvane::test::writeFile;

namespace {

constexpr const char* kKey = "Software\\Softphone\\v8";

class RegistryStoreTest : public ::testing::Test {
  protected:
    RegistryStore store() {
        return RegistryStore(Hive::CurrentUser, file_,
                             [this](const std::string& m) { reports_.push_back(m); });
    }
    TempDir tmp_;
    // The registry folder does not exist yet, so the first write has to create it.
    fs::path file_ = tmp_.path() / "registry" / "HKEY_CURRENT_USER.reg";
    std::vector<std::string> reports_;
};

}  // namespace

TEST_F(RegistryStoreTest, ValuesSurviveAReopenWithTheirTypes) {
    {
        RegistryStore s = store();
        bool created = false;
        ASSERT_TRUE(s.createKey(kKey, &created));
        EXPECT_TRUE(created);
        ASSERT_TRUE(s.setValue(kKey, "SIPProxy", RegValue::dword(5)));
        // Quotes, a backslash and a non-ASCII letter must survive escaping in the file text.
        ASSERT_TRUE(s.setValue(kKey, "Language", RegValue::string("deutsch \"neu\" \\ ü.leg")));
        ASSERT_TRUE(s.setValue(kKey, "rt", RegValue::binary({0x34, 0x12})));
        // A CR LF pair inside a string value must come back unchanged.
        ASSERT_TRUE(s.setValue(kKey, "Multi", RegValue::string("line one\r\nline two")));
    }
    RegistryStore s = store();
    bool created = true;
    ASSERT_TRUE(s.createKey(kKey, &created));
    // created is set to false because the key was loaded from the file.
    EXPECT_FALSE(created);
    EXPECT_EQ(s.queryValue(kKey, "SIPProxy"), RegValue::dword(5));
    EXPECT_EQ(s.queryValue(kKey, "Language"), RegValue::string("deutsch \"neu\" \\ ü.leg"));
    EXPECT_EQ(s.queryValue(kKey, "rt"), RegValue::binary({0x34, 0x12}));
    EXPECT_EQ(s.queryValue(kKey, "Multi"), RegValue::string("line one\r\nline two"));
    // No report means the file written above was read without damage.
    EXPECT_TRUE(reports_.empty());
}

TEST_F(RegistryStoreTest, FileIsReadableRegistryExportText) {
    RegistryStore s = store();
    ASSERT_TRUE(s.createKey(kKey));
    ASSERT_TRUE(s.setValue(kKey, "SIPProxy", RegValue::dword(0x1234)));
    ASSERT_TRUE(s.setValue(kKey, "Language", RegValue::string("language.leg")));
    // Language comes before SIPProxy though it was set after it, so values are not written in the
    // order set; 0x1234 appears as eight hex digits, and the file ends with the "; end of hive"
    // line.
    EXPECT_EQ(readFile(file_),
              "Windows Registry Editor Version 5.00\n\n"
              "[HKEY_CURRENT_USER\\Software\\Softphone\\v8]\n"
              "\"Language\"=\"language.leg\"\n"
              "\"SIPProxy\"=dword:00001234\n\n"
              "; end of hive\n");
}

TEST_F(RegistryStoreTest, NamesAndPathsIgnoreLetterCase) {
    RegistryStore s = store();
    ASSERT_TRUE(s.createKey(kKey));
    ASSERT_TRUE(s.setValue(kKey, "ChkBox", RegValue::dword(1)));
    EXPECT_EQ(s.queryValue("SOFTWARE\\softphone\\V8", "chkbox"), RegValue::dword(1));
    // The parent Software key exists because a key below it does, while Soft, only part of a key
    // name, does not.
    EXPECT_TRUE(s.keyExists("software"));
    EXPECT_FALSE(s.keyExists("Soft"));
}

TEST_F(RegistryStoreTest, WritesNeedAnExistingKeyAndSaneNames) {
    RegistryStore s = store();
    // Writing into a key that was never created fails; a line feed in a value name is refused;
    // deleting a value that is not there reports false.
    EXPECT_FALSE(s.setValue(kKey, "x", RegValue::dword(1)));
    ASSERT_TRUE(s.createKey(kKey));
    EXPECT_FALSE(s.setValue(kKey, "bad\nname", RegValue::dword(1)));
    EXPECT_FALSE(s.deleteValue(kKey, "missing"));
}

TEST_F(RegistryStoreTest, FilesArePrivateAndNoTemporaryFileStays) {
    RegistryStore s = store();
    ASSERT_TRUE(s.createKey(kKey));
    struct stat st {};
    ASSERT_EQ(::stat(file_.c_str(), &st), 0);
    // Owner read and write only, and no .tmp file is left beside it after the write.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_FALSE(fs::exists(file_.string() + ".tmp"));
}

TEST_F(RegistryStoreTest, DeletingAKeyRemovesItsSubkeys) {
    RegistryStore s = store();
    ASSERT_TRUE(s.createKey("CLSID\\{A}\\InprocServer32"));
    ASSERT_TRUE(s.createKey("CLSID\\{B}"));
    // Deleting {A} takes InprocServer32 with it and leaves the sibling {B}.
    ASSERT_TRUE(s.deleteKeyTree("CLSID\\{A}"));
    EXPECT_FALSE(s.keyExists("CLSID\\{A}\\InprocServer32"));
    EXPECT_TRUE(s.keyExists("CLSID\\{B}"));
}

TEST_F(RegistryStoreTest, DamagedFilesAreKeptAsideAndReportedOnce) {
    struct Case {
        const char* what;
        const char* text;
    };
    // The cases: bytes that are not text at all, a line cut mid-value, complete lines without the
    // end-of-hive line, and a section for another hive in a CurrentUser file.
    const Case cases[] = {
        {"garbage", "\x7f\x45\x4c\x46\x02\x01\x01"},
        {"truncated inside a line",
         "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software]\n\"a\"=dwo"},
        {"truncated at a line end",
         "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software]\n\"a\"=dword:1\n"},
        {"another hive",
         "Windows Registry Editor Version 5.00\n[HKEY_LOCAL_MACHINE\\X]\n; end of hive\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clearing the folder first keeps a copy set aside by the previous case from being
        // counted.
        fs::remove_all(file_.parent_path());
        fs::create_directories(file_.parent_path());
        writeFile(file_, c.text);
        reports_.clear();
        RegistryStore s = store();
        EXPECT_FALSE(s.keyExists("Software"));
        // The second lookup must not raise a second report.
        EXPECT_FALSE(s.keyExists("Software"));
        ASSERT_EQ(reports_.size(), 1u);
        EXPECT_NE(reports_[0].find("damaged"), std::string::npos);
        int kept = 0;
        // Exactly one file with ".damaged-" in its name must hold the original bytes unchanged.
        for (const auto& entry : fs::directory_iterator(file_.parent_path())) {
            if (entry.path().string().find(".damaged-") != std::string::npos) {
                EXPECT_EQ(readFile(entry.path()), c.text);
                ++kept;
            }
        }
        EXPECT_EQ(kept, 1);
    }
}

TEST_F(RegistryStoreTest, ImportMergesAndHonoursRemovals) {
    RegistryStore s = store();
    ASSERT_TRUE(s.createKey(kKey));
    ASSERT_TRUE(s.setValue(kKey, "Keep", RegValue::dword(7)));
    ASSERT_TRUE(s.setValue(kKey, "Drop", RegValue::dword(8)));
    // Input with a byte-order mark, CR LF endings and a comment line; "=-" removes Drop, and a
    // trailing backslash continues the hex list onto the next line, so 01,02 plus 03 gives three
    // bytes.
    ASSERT_TRUE(
        s.importText("\xEF\xBB\xBFWindows Registry Editor Version 5.00\r\n"
                     "; comment\r\n"
                     "[HKEY_CURRENT_USER\\Software\\Softphone\\v8]\r\n"
                     "\"MD\"=dword:0000135d\r\n"
                     "\"Drop\"=-\r\n"
                     "\"Long\"=hex:01,02,\\\r\n"
                     "  03\r\n"));
    EXPECT_EQ(s.queryValue(kKey, "Keep"), RegValue::dword(7));
    // dword:0000135d is 0x135d, that is 4096 + 3·256 + 5·16 + 13 = 4957.
    EXPECT_EQ(s.queryValue(kKey, "MD"), RegValue::dword(4957));
    EXPECT_FALSE(s.queryValue(kKey, "Drop").has_value());
    EXPECT_EQ(s.queryValue(kKey, "Long"), RegValue::binary({1, 2, 3}));
    std::string error;
    EXPECT_FALSE(s.importText(
        "Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\A]\n\"x\"=dword:zz\n", &error));
    EXPECT_NE(error.find("line 3"), std::string::npos);
    EXPECT_FALSE(s.keyExists("A"));
}

TEST_F(RegistryStoreTest, TwoProcessesWritingAtOnceLoseNothing) {
    ASSERT_TRUE(store().createKey(kKey));
    constexpr int kWrites = 40;
    // After fork the parent and the child each open their own store and set 40 names under their
    // own prefix at the same time.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    const char* prefix = child == 0 ? "child" : "parent";
    RegistryStore s = store();
    bool all_ok = true;
    for (int i = 0; i < kWrites; ++i) {
        all_ok &= s.setValue(kKey, std::string(prefix) + std::to_string(i), RegValue::dword(i));
    }
    if (child == 0) {
        ::_exit(all_ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(all_ok);
    // The parent's store must list all 80 names, so no write from either process was lost to the
    // other's.
    EXPECT_EQ(s.valueNames(kKey).size(), 2u * kWrites);
}
