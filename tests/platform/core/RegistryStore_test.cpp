// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// The registry hives: the file format, escapes, names without regard to case,
// damaged files, changes made by others, and writers on several threads.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <thread>
#include <vector>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include "platform/core/RegistryStore.h"
#include "tests/support/TestEnv.h"

namespace {

// A key path starts below the root of the hive: the root's name, such as HKEY_CURRENT_USER, stands
// only in the section lines of the file. The doubled backslashes are C++ escapes for single
// separators.
const QString kOrvela = "Software\\Kestrune\\Orvela";

// A file that cannot be opened reads as empty, the same as a file with no bytes. Tests that care
// whether the file is there ask QFileInfo::exists instead.
QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writes past the store, straight into the file, as another program would. Missing folders are
// made first. A failed ASSERT_TRUE leaves only this helper and not the test that called it, so the
// test goes on. The file is closed, and its bytes are flushed, when the function returns.
void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

} // namespace

// Compares the file byte for byte. Sections come out in the order of their names and not in the
// order of the writes: "Control Panel" is written last and stands first. Each parent key gets a
// section of its own even when it holds no value, and a blank line closes each section.
TEST(RegistryStore, WritesTheRegExportFormat)
{
    TestEnv env;
    RegistryStore user(RegistryHive::CurrentUser);
    ASSERT_TRUE(user.WriteString(kOrvela + "\\Wallpapers", "ActiveThemeList", "Orvela"));
    ASSERT_TRUE(user.WriteDword(kOrvela + "\\Wallpapers", "UpdateSecondInterval", 60));
    ASSERT_TRUE(user.WriteString("Control Panel\\Desktop", "Wallpaper", "C:\\a \"b\""));
    // A number is written as eight hexadecimal digits, so 60 becomes 0000003c (3 * 16 + 12). In a
    // text, each backslash and each quote gets a backslash before it.
    EXPECT_EQ(ReadBytes(env.UserHive()), "Windows Registry Editor Version 5.00\r\n"
                                         "\r\n"
                                         "[HKEY_CURRENT_USER\\Control Panel]\r\n"
                                         "\r\n"
                                         "[HKEY_CURRENT_USER\\Control Panel\\Desktop]\r\n"
                                         "\"Wallpaper\"=\"C:\\\\a \\\"b\\\"\"\r\n"
                                         "\r\n"
                                         "[HKEY_CURRENT_USER\\Software]\r\n"
                                         "\r\n"
                                         "[HKEY_CURRENT_USER\\Software\\Kestrune]\r\n"
                                         "\r\n"
                                         "[HKEY_CURRENT_USER\\Software\\Kestrune\\Orvela]\r\n"
                                         "\r\n"
                                         "[HKEY_CURRENT_USER\\Software\\Kestrune\\Orvela\\Wallpapers]\r\n"
                                         "\"ActiveThemeList\"=\"Orvela\"\r\n"
                                         "\"UpdateSecondInterval\"=dword:0000003c\r\n"
                                         "\r\n");
    // The two hives are separate files, and a write to one must not create the other.
    EXPECT_FALSE(QFileInfo::exists(env.MachineHive()));
}

// Each text is stored once as the data of a value and once as the name of one, so the escapes are
// checked on both sides of the "=" sign. Since names ignore case, texts added to the list must
// differ by more than case, or a later one would replace an earlier one under "Names".
TEST(RegistryStore, EscapesRoundTripThroughTheFile)
{
    TestEnv env;
    // The empty text, used as a name, means the default value of the key. "\\n" is a backslash
    // followed by an n and has to come back as those two characters, while the real line breaks
    // must not split the line in the file. The musical sign needs a pair of surrogates in UTF-16,
    // which has to stay a pair.
    const QStringList texts = {"", "plain", "back\\slash\\\\double", "\"quoted\"", "ends with \\", "line\r\nbreaks\n",
                               "= [Section] @ ; not a comment", QString::fromUtf8("été € 𝄞"), "\\n is not a line break",
                               "\t tabs \t",
                               // Surrogates without their partner, as a file name
                               // that is not UTF-8 is held ("caf\xE9"), and a
                               // text that merely looks like their escape.
                               QString("caf") + QChar(0xDCE9), QString(QChar(0xD800)) + "alone" + QChar(0xDFFF),
                               QString(QChar(0xDC00)) + QChar(0xD800), "\\uDCE9 is text"};
    RegistryStore writer(RegistryHive::CurrentUser);
    for (int i = 0; i < texts.size(); ++i) {
        ASSERT_TRUE(writer.WriteString(kOrvela, QString("Value %1").arg(i), texts[i]));
        ASSERT_TRUE(writer.WriteString(kOrvela + "\\Names", texts[i], QString::number(i)));
    }
    // The largest number fills all eight digits and would come back wrong if it were read as a
    // signed 32-bit value.
    ASSERT_TRUE(writer.WriteDword(kOrvela, "Max", 0xFFFFFFFFu));
    ASSERT_TRUE(writer.WriteDword(kOrvela, "Zero", 0));

    // A copy of the file is read from scratch.
    const QString copy = env.Root() + "/copy.reg";
    ASSERT_TRUE(QFile::copy(env.UserHive(), copy));
    const RegistryStore reader(RegistryHive::CurrentUser, copy);
    for (int i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(texts[i].toStdString());
        EXPECT_EQ(reader.ReadString(kOrvela, QString("Value %1").arg(i)), texts[i]);
        EXPECT_EQ(reader.ReadString(kOrvela + "\\Names", texts[i]), QString::number(i));
    }
    EXPECT_EQ(reader.ReadDword(kOrvela, "Max"), 0xFFFFFFFFu);
    EXPECT_EQ(reader.ReadDword(kOrvela, "Zero"), 0u);
    // A read never converts between types: asking for the wrong one gives the same empty answer as
    // a missing value. ValueType tells the two apart.
    EXPECT_EQ(reader.ReadString(kOrvela, "Max"), std::nullopt); // another type
    EXPECT_EQ(reader.ReadDword(kOrvela, "Value 1"), std::nullopt);
    EXPECT_EQ(reader.ValueType(kOrvela, "Max"), RegistryValueType::Dword);
    EXPECT_EQ(reader.ReadString(kOrvela, "Missing"), std::nullopt);
}

// The second write reaches the same value through other spellings. It changes the data only: the
// key and the value keep the names they were first given, both in the lists and in the file.
TEST(RegistryStore, KeyAndValueNamesIgnoreCaseAndKeepTheirFirstSpelling)
{
    TestEnv env;
    RegistryStore user(RegistryHive::CurrentUser);
    ASSERT_TRUE(user.WriteString(kOrvela + "\\Settings", "Language", "English"));
    ASSERT_TRUE(user.WriteString("SOFTWARE\\kestrune\\ORVELA\\settings", "LANGUAGE", "French"));
    EXPECT_EQ(user.ReadString("software\\KESTRUNE\\orvela\\SETTINGS", "language"), "French");
    // One entry shows that "LANGUAGE" replaced "Language" instead of being added beside it.
    EXPECT_EQ(user.EnumValues(kOrvela + "\\Settings"), QStringList{"Language"});
    EXPECT_EQ(user.EnumSubkeys(kOrvela), QStringList{"Settings"});
    EXPECT_TRUE(user.KeyExists("\\Software\\\\Kestrune\\")); // stray separators do no harm
    EXPECT_TRUE(ReadBytes(env.UserHive()).contains("[HKEY_CURRENT_USER\\Software\\Kestrune\\Orvela\\Settings]"));
    EXPECT_TRUE(ReadBytes(env.UserHive()).contains("\"Language\"=\"French\""));
}

TEST(RegistryStore, KeysValuesAndDeletion)
{
    TestEnv env;
    RegistryStore user(RegistryHive::CurrentUser);
    EXPECT_FALSE(user.KeyExists(kOrvela)); // a missing hive reads as empty
    EXPECT_TRUE(user.EnumSubkeys(kOrvela).isEmpty());
    for (const char* section : {"Wallpapers", "screensavers", "BackupData"})
        ASSERT_TRUE(user.WriteDword(kOrvela + "\\" + section, "X", 1));
    // An empty value name means the default value of the key, which the file writes as "@" and not
    // as a quoted name. This write also makes the key "Deep" on its way down.
    ASSERT_TRUE(user.WriteString(kOrvela + "\\Wallpapers\\Deep\\Deeper", "", "default value"));
    ASSERT_TRUE(user.WriteString(kOrvela + "\\Wallpapers", "b", "2"));
    ASSERT_TRUE(user.WriteString(kOrvela + "\\Wallpapers", "A", "1"));
    // The order ignores case. By character code "screensavers" would come after "Wallpapers",
    // since small letters follow capitals; in the next list "b" would likewise come after "X".
    EXPECT_EQ(user.EnumSubkeys(kOrvela), (QStringList{"BackupData", "screensavers", "Wallpapers"}));
    EXPECT_EQ(user.EnumValues(kOrvela + "\\Wallpapers"), (QStringList{"A", "b", "X"}));
    // An empty path names the root of the hive.
    EXPECT_EQ(user.EnumSubkeys(""), QStringList{"Software"});
    EXPECT_EQ(user.ReadString(kOrvela + "\\Wallpapers\\Deep\\Deeper", ""), "default value");
    EXPECT_TRUE(ReadBytes(env.UserHive()).contains("@=\"default value\""));

    // Deleting ignores case as well, and a value that is not there counts as deleted, so a caller
    // can repeat the call without checking first.
    EXPECT_TRUE(user.DeleteValue(kOrvela + "\\Wallpapers", "a"));
    EXPECT_TRUE(user.DeleteValue(kOrvela + "\\Wallpapers", "a")); // already gone
    EXPECT_EQ(user.ReadString(kOrvela + "\\Wallpapers", "A"), std::nullopt);
    EXPECT_TRUE(user.KeyExists(kOrvela + "\\Wallpapers"));

    // A key goes together with everything below it, here "Deep" and "Deeper", while its neighbours
    // stay.
    EXPECT_TRUE(user.DeleteKey(kOrvela + "\\WALLPAPERS"));
    EXPECT_FALSE(user.KeyExists(kOrvela + "\\Wallpapers"));
    EXPECT_FALSE(user.KeyExists(kOrvela + "\\Wallpapers\\Deep\\Deeper"));
    EXPECT_TRUE(user.KeyExists(kOrvela + "\\BackupData"));
    EXPECT_TRUE(user.DeleteKey(kOrvela + "\\Wallpapers")); // already gone
    EXPECT_FALSE(user.DeleteKey(""));                      // not the whole hive
    EXPECT_EQ(user.EnumSubkeys(kOrvela), (QStringList{"BackupData", "screensavers"}));
}

// Every write replaces the file and waits for the disk: a value written as
// it already stands (whatever the case of its name) writes nothing; a new
// text, or the same text as another type, is written.
TEST(RegistryStore, AValueWrittenAsItStandsLeavesTheFileAlone)
{
    TestEnv env;
    RegistryStore user(RegistryHive::CurrentUser);
    const QString desktop = "Control Panel\\Desktop";
    ASSERT_TRUE(user.WriteString(desktop, "Wallpaper", "/home/a/Desktop Wallpaper.bmp"));
    ASSERT_TRUE(user.WriteDword(desktop, "Tile", 1));
    // The file as it is now: a replacement is made while the old file still
    // exists, so it never gets the old inode number, and a write in place
    // would move the change time.
    const QByteArray hive = QFile::encodeName(env.UserHive());
    // Both lambdas below use this one record through a reference: the first fills it and the
    // second compares the file with it.
    struct stat old
    {
    };
    const auto remember = [&] { ASSERT_EQ(::stat(hive.constData(), &old), 0); };
    // The file counts as unchanged only if it is the same inode with the same change time, down to
    // the nanosecond. A stat call that fails gives false, so a hive that has vanished is not taken
    // for one left alone.
    const auto unchanged = [&] {
        struct stat now
        {
        };
        return ::stat(hive.constData(), &now) == 0 && now.st_ino == old.st_ino &&
               now.st_ctim.tv_sec == old.st_ctim.tv_sec && now.st_ctim.tv_nsec == old.st_ctim.tv_nsec;
    };
    remember();
    // Both names are spelled in another case than before, and the data and types are the same.
    ASSERT_TRUE(user.WriteString(desktop, "WALLPAPER", "/home/a/Desktop Wallpaper.bmp"));
    ASSERT_TRUE(user.WriteDword(desktop, "tile", 1));
    EXPECT_TRUE(unchanged());

    // In turn: a new text under a known name; the text "1" where the number 1 stood, which differs
    // only in type; and a new name whose text another value already holds.
    const std::function<bool()> changes[] = {
        [&] { return user.WriteString(desktop, "Wallpaper", "/home/a/other.bmp"); },
        [&] { return user.WriteString(desktop, "Tile", "1"); },
        [&] { return user.WriteString(desktop, "Style", "/home/a/other.bmp"); },
    };
    for (const auto& change : changes) {
        // The record is taken again before each change. Without that, the second and third changes
        // would be compared with a file the first had already replaced, and would pass even if
        // they wrote nothing.
        remember();
        ASSERT_TRUE(change());
        EXPECT_FALSE(unchanged());
    }
    EXPECT_EQ(user.ReadString(desktop, "Wallpaper"), "/home/a/other.bmp");
    // A name holds a single value, so the text has taken the place of the number.
    EXPECT_EQ(user.ReadString(desktop, "Tile"), "1");
}

// The hive mixes good lines with bad ones: a line before any section, a quote that is not closed,
// a type the store does not read, a number of nine digits, a section of another root and a section
// line without its "]". The good lines around them must still be read, with either kind of line
// end, after a byte-order mark and with spaces at the end of a line.
TEST(RegistryStore, DamagedLinesAreSkippedAndKept)
{
    TestEnv env;
    WriteBytes(env.UserHive(), "\xEF\xBB\xBFWindows Registry Editor Version 5.00\r\n"
                               "garbage before any key\n"
                               "[HKEY_CURRENT_USER\\Software\\Kestrune\\Orvela\\Settings]\n"
                               "\"Language\"=\"French\"\n"
                               "\"Broken\"=\"no closing quote\n"
                               "\"Binary\"=hex:01,02,03\n"
                               "\"TooBig\"=dword:123456789\n"
                               "\"Number\"=dword:0000002A\n"
                               "; a comment\n"
                               "[HKEY_CLASSES_ROOT\\Other]\n"
                               "\"Elsewhere\"=\"x\"\n"
                               "[HKEY_CURRENT_USER\\Software\\Kestrune\\Orvela\\Wallpapers\n"
                               "\"Lost\"=\"y\"\n"
                               "[HKEY_CURRENT_USER\\Software\\Kestrune\\Orvela\\Screensavers]\n"
                               "\"Active\"=\"Default\"   \n");
    RegistryStore user(RegistryHive::CurrentUser);
    // The store already exists when the capture starts, so the message has to come with the first
    // read. It must name the file.
    testing::internal::CaptureStderr();
    EXPECT_EQ(user.ReadString(kOrvela + "\\Settings", "Language"), "French");
    const std::string message = testing::internal::GetCapturedStderr();
    EXPECT_NE(message.find("unreadable"), std::string::npos);
    EXPECT_NE(message.find(env.UserHive().toStdString()), std::string::npos);
    // Hexadecimal 2A is 2 * 16 + 10 = 42.
    EXPECT_EQ(user.ReadDword(kOrvela + "\\Settings", "Number"), 42u);
    EXPECT_EQ(user.ReadString(kOrvela + "\\Settings", "Broken"), std::nullopt);
    EXPECT_EQ(user.ReadDword(kOrvela + "\\Settings", "TooBig"), std::nullopt);
    EXPECT_EQ(user.ReadString(kOrvela + "\\Screensavers", "Active"), "Default");
    // A section line without its closing bracket makes no key. The value "Lost" below it must not
    // slip into the section before it either, nor may "Elsewhere" from the foreign root; the next
    // check shows that "Settings" lists neither.
    EXPECT_FALSE(user.KeyExists(kOrvela + "\\Wallpapers"));
    EXPECT_EQ(user.EnumValues(kOrvela + "\\Settings"), (QStringList{"Language", "Number"}));

    // A write keeps every line it could not read.
    testing::internal::CaptureStderr();
    ASSERT_TRUE(user.WriteString(kOrvela + "\\Settings", "Language", "English"));
    // The text is dropped here, but the capture has to be ended: googletest allows only one
    // capture of stderr at a time, and another starts below.
    testing::internal::GetCapturedStderr();
    const QByteArray after = ReadBytes(env.UserHive());
    for (const char* kept : {"garbage before any key", "\"Binary\"=hex:01,02,03", "\"TooBig\"=dword:123456789",
                             "; a comment", "[HKEY_CLASSES_ROOT\\Other]", "\"Elsewhere\"=\"x\"", "\"Lost\"=\"y\""}) {
        SCOPED_TRACE(kept);
        EXPECT_TRUE(after.contains(kept));
    }
    // A second store reads the file that was written, so the answers do not rest on anything the
    // first one holds in memory.
    const RegistryStore reread(RegistryHive::CurrentUser, env.UserHive());
    testing::internal::CaptureStderr();
    EXPECT_EQ(reread.ReadString(kOrvela + "\\Settings", "Language"), "English");
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(reread.ReadDword(kOrvela + "\\Settings", "Number"), 42u);
}

// A hive that is no text file at all (binary garbage, as a crash or a wrong
// copy leaves) stops no program, but nothing is written over it: every
// setting it may hold would go with the first save.
TEST(RegistryStore, BinaryGarbageNeverStopsTheProgramAndIsNeverOverwritten)
{
    TestEnv env;
    QByteArray junk;
    // The factor is odd, so each run of 256 bytes takes every byte value once: the first are 0,
    // 239 and 222. The junk therefore holds zero bytes and control characters all the way through.
    // The largest product, 69999 * 7919, still fits in an int.
    for (int i = 0; i < 70000; ++i)
        junk.append(char((i * 7919) % 256));
    // A picture saved under the hive's name: text-like at first, zero bytes later.
    const QByteArray picture = QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR\0\0\0\x10", 20) + junk.left(200);
    for (const QByteArray& garbage : {junk, picture}) {
        WriteBytes(env.UserHive(), garbage);
        RegistryStore user(RegistryHive::CurrentUser);
        testing::internal::CaptureStderr();
        EXPECT_EQ(user.ReadString(kOrvela, "X"), std::nullopt);
        EXPECT_FALSE(user.WriteString(kOrvela, "X", "y"));
        // In a hive that can be read, deleting a missing key succeeds. False here means that the
        // change to this file was refused.
        EXPECT_FALSE(user.DeleteKey(kOrvela));
        const std::string message = testing::internal::GetCapturedStderr();
        EXPECT_NE(message.find("unreadable"), std::string::npos) << message;
        EXPECT_EQ(message.find("kept in the file as they are"), std::string::npos) << message;
        // After the refused write and the refused deletion the file must be the same byte for
        // byte.
        EXPECT_EQ(ReadBytes(env.UserHive()), garbage);
    }
}

// Hives exported in UTF-16, in either byte order, with or without the
// byte-order mark: read whole, and written back in the same form with
// every value kept.
TEST(RegistryStore, Utf16HivesOfEitherByteOrderAreReadAndKeepTheirForm)
{
    const QString exported = "Windows Registry Editor Version 5.00\r\n\r\n"
                             "[HKEY_CURRENT_USER\\Software\\Kestrune\\Orvela]\r\n\"Language\"=\"Français\"\r\n"
                             "[HKEY_CURRENT_USER\\Software\\Kestrune\\Orvela\\Wallpapers]\r\n"
                             "\"UpdateSecondInterval\"=dword:0000003c\r\n";
    const struct
    {
        const char* name;
        bool littleEndian;
        bool mark;
    } cases[] = {
        {"UTF-16LE with mark", true, true},
        {"UTF-16LE without mark", true, false},
        {"UTF-16BE with mark", false, true},
        {"UTF-16BE without mark", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new environment for each case keeps the hive written by the one before it out of the
        // way.
        TestEnv env;
        // Writes each UTF-16 unit as two bytes in the order of the case: "W" (0x0057) becomes 57
        // 00 in little-endian form and 00 57 in big-endian form, and the mark U+FEFF becomes FF FE
        // or FE FF. The mark is left out unless asked for, so that the same function can encode a
        // piece of text to look for in the middle of the file.
        auto encode = [&](const QString& text, bool mark = false) {
            QByteArray bytes;
            const QString marked = mark ? QChar(0xFEFF) + text : text;
            for (const QChar ch : marked) {
                const char low = char(ch.unicode() & 0xFF);
                const char high = char(ch.unicode() >> 8);
                bytes.append(c.littleEndian ? low : high);
                bytes.append(c.littleEndian ? high : low);
            }
            return bytes;
        };
        WriteBytes(env.UserHive(), encode(exported, c.mark));
        RegistryStore user(RegistryHive::CurrentUser);
        testing::internal::CaptureStderr();
        EXPECT_EQ(user.ReadString(kOrvela, "Language"), QString::fromUtf8("Français"));
        EXPECT_EQ(user.ReadDword(kOrvela + "\\Wallpapers", "UpdateSecondInterval"), 60u);
        ASSERT_TRUE(user.WriteString(kOrvela + "\\Settings", "Note", QString::fromUtf8("été")));
        // The capture covers both reads and the write: a hive in UTF-16 is a normal one and must
        // cause no message at all.
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

        const QByteArray after = ReadBytes(env.UserHive());
        // The check starts at the first byte, so it fails if a mark is lost or if one is added to
        // a file that had none. The bytes are shown in hexadecimal because the text form is full
        // of zeros.
        EXPECT_TRUE(after.startsWith(encode("Windows Registry Editor Version 5.00\r\n", c.mark)))
            << after.left(16).toHex().data();
        EXPECT_TRUE(after.contains(encode("\"Note\"=\"été\"")));
        // Read again from the file, the values that were there before the write and the new one
        // must all be present.
        const RegistryStore fresh(RegistryHive::CurrentUser, env.UserHive());
        EXPECT_EQ(fresh.ReadString(kOrvela, "Language"), QString::fromUtf8("Français"));
        EXPECT_EQ(fresh.ReadDword(kOrvela + "\\Wallpapers", "UpdateSecondInterval"), 60u);
        EXPECT_EQ(fresh.ReadString(kOrvela + "\\Settings", "Note"), QString::fromUtf8("été"));
    }
}

TEST(RegistryStore, ReadsSeeChangesMadeByOthersAndUtf16Exports)
{
    TestEnv env;
    RegistryStore user(RegistryHive::CurrentUser);
    ASSERT_TRUE(user.WriteString(kOrvela, "Language", "English"));
    EXPECT_EQ(user.ReadString(kOrvela, "Language"), "English");
    // Another program rewrites the file in place with the same size.
    QByteArray bytes = ReadBytes(env.UserHive());
    // Both words have seven letters, so the size of the file gives no hint of the change. The
    // store that has already read "English" must still notice it.
    bytes.replace("English", "Deutsch");
    WriteBytes(env.UserHive(), bytes);
    EXPECT_EQ(user.ReadString(kOrvela, "language"), "Deutsch");

    // A file exported by the registry editor, in UTF-16 with its mark.
    const QString exported = "Windows Registry Editor Version 5.00\r\n\r\n"
                             "[HKEY_CURRENT_USER\\Software\\Kestrune\\Orvela]\r\n\"Language\"=\"Français\"\r\n";
    QByteArray utf16("\xFF\xFE");
    // Copies the units as they lie in memory, two bytes each. This matches the FF FE mark on a
    // machine that stores the low byte first.
    utf16.append(reinterpret_cast<const char*>(exported.utf16()), exported.size() * 2);
    WriteBytes(env.UserHive(), utf16);
    EXPECT_EQ(user.ReadString(kOrvela, "Language"), QString::fromUtf8("Français"));
}

TEST(RegistryStore, HiveFolderIsCreatedAndAnUnwritableHiveIsReported)
{
    TestEnv env;
    // Neither "new" nor "folders" exists yet; the first write has to make them.
    const QString nested = env.Root() + "/new/folders/HKEY_CURRENT_USER.reg";
    RegistryStore user(RegistryHive::CurrentUser, nested);
    EXPECT_TRUE(user.WriteDword(kOrvela, "X", 1));
    EXPECT_EQ(user.ReadDword(kOrvela, "X"), 1u);

    // A plain file stands where the folder of the hive would have to be. Making the folder then
    // fails for every user, while missing permissions would not stop root.
    WriteBytes(env.Root() + "/file", "x");
    RegistryStore blocked(RegistryHive::CurrentUser, env.Root() + "/file/HKEY_CURRENT_USER.reg");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(blocked.WriteDword(kOrvela, "X", 1));
    EXPECT_FALSE(testing::internal::GetCapturedStderr().empty());
    // The value that could not be saved must not be readable afterwards, as if it had been stored.
    EXPECT_EQ(blocked.ReadDword(kOrvela, "X"), std::nullopt);
}

// Four threads write 50 values each into one hive, and all 200 must be there at the end. Each
// write has to read the file, change it and replace it as one step: if two threads started from
// the same content, the later save would drop the value of the earlier one.
TEST(RegistryStore, WritersOnSeveralThreadsLoseNothing)
{
    TestEnv env;
    constexpr int kThreads = 4;
    constexpr int kValues = 50;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            // Each thread has a store of its own, so what they share is the hive itself and not an
            // object of the test.
            RegistryStore user(RegistryHive::CurrentUser);
            for (int i = 0; i < kValues; ++i) {
                // The number tells the thread and the step: thread 2 at step 7 writes 2007. Steps
                // stay below 1000, so no two values are alike and a mix-up would show.
                user.WriteDword(kOrvela, QString("T%1-%2").arg(t).arg(i), uint32_t(t * 1000 + i));
                // Reads what the next thread writes, only to mix reads with the writes. The result
                // is not checked, because that value may not be there yet.
                user.ReadDword(kOrvela, QString("T%1-%2").arg((t + 1) % kThreads).arg(i));
            }
        });
    }
    // All threads must have ended before the count below. A std::thread destroyed without a join
    // would also end the program.
    for (std::thread& thread : threads)
        thread.join();
    const RegistryStore fresh(RegistryHive::CurrentUser, env.UserHive());
    EXPECT_EQ(fresh.EnumValues(kOrvela).size(), kThreads * kValues);
    for (int t = 0; t < kThreads; ++t) {
        for (int i = 0; i < kValues; ++i)
            EXPECT_EQ(fresh.ReadDword(kOrvela, QString("T%1-%2").arg(t).arg(i)), uint32_t(t * 1000 + i));
    }
}

TEST(RegistryStore, AHiveThatCannotBeReadIsNeverOverwritten)
{
    TestEnv env;
    const QByteArray saved = "Windows Registry Editor Version 5.00\r\n\r\n"
                             "[HKEY_CURRENT_USER\\Software\\Kestrune\\Orvela]\r\n\"Language\"=\"French\"\r\n";
    WriteBytes(env.UserHive(), saved);
    // Grown past what the store reads (a sparse file: no disk space used).
    {
        QFile file(env.UserHive());
        // The new size is 65 MiB, or 68,157,440 bytes. Growing the file leaves the saved text at
        // its start, which is checked further down. The braces close the file before the store
        // opens it.
        ASSERT_TRUE(file.resize(qint64(65) << 20));
    }
    RegistryStore user(RegistryHive::CurrentUser);
    testing::internal::CaptureStderr();
    EXPECT_EQ(user.ReadString(kOrvela, "Language"), std::nullopt);
    // The store cannot know what the hive holds, so a save would replace settings it has never
    // seen. It has to refuse the write and the deletion and leave both size and content as they
    // are.
    EXPECT_FALSE(user.WriteDword(kOrvela, "X", 1));
    EXPECT_FALSE(user.DeleteKey(kOrvela));
    const std::string message = testing::internal::GetCapturedStderr();
    EXPECT_NE(message.find("cannot be read"), std::string::npos);
    EXPECT_EQ(QFileInfo(env.UserHive()).size(), qint64(65) << 20);
    EXPECT_TRUE(ReadBytes(env.UserHive()).startsWith(saved));

    // Once the file can be read again, writes keep what it holds.
    {
        QFile file(env.UserHive());
        // Cutting the file back to its old length leaves exactly the saved text.
        ASSERT_TRUE(file.resize(saved.size()));
    }
    // The same store that refused before must now write: the failure may not be remembered once
    // the file can be read again.
    ASSERT_TRUE(user.WriteDword(kOrvela, "X", 1));
    const RegistryStore fresh(RegistryHive::CurrentUser, env.UserHive());
    EXPECT_EQ(fresh.ReadString(kOrvela, "Language"), "French");
    EXPECT_EQ(fresh.ReadDword(kOrvela, "X"), 1u);
}

// The byte E7 followed by "a" is not valid UTF-8, which shows that the line is in another
// encoding. The text is split after "\xE7" because "a" is a hexadecimal digit and would otherwise
// become part of the escape; "\xFC" needs no split, as "r" is not one.
TEST(RegistryStore, AHiveEditedInTheWesternCodePageKeepsItsAccents)
{
    TestEnv env;
    // "Français" and "Zürich" in Windows-1252, as a hand-edited file holds them.
    WriteBytes(env.UserHive(), "Windows Registry Editor Version 5.00\r\n\r\n"
                               "[HKEY_CURRENT_USER\\Software\\Kestrune\\Orvela]\r\n"
                               "\"Language\"=\"Fran\xE7"
                               "ais\"\r\n"
                               "; Z\xFCrich\r\n");
    RegistryStore user(RegistryHive::CurrentUser);
    EXPECT_EQ(user.ReadString(kOrvela, "Language"), QString::fromUtf8("Français"));
    ASSERT_TRUE(user.WriteDword(kOrvela, "X", 1));
    const QByteArray after = ReadBytes(env.UserHive());
    // The write turns the file into UTF-8, including lines that hold no value: the single byte FC
    // in the comment becomes C3 BC.
    EXPECT_TRUE(after.contains("; Z\xC3\xBCrich")) << after.constData();
    const RegistryStore fresh(RegistryHive::CurrentUser, env.UserHive());
    EXPECT_EQ(fresh.ReadString(kOrvela, "Language"), QString::fromUtf8("Français"));
}

// Checks that the cost grows with the size of the file and not with its square. The deep key takes
// only about 40,000 bytes, but storing the full path of each of its parents would take about 400
// million (20,000 levels of 20,000 bytes on average).
TEST(RegistryStore, DeepAndWideHivesCostLittleAndKeepTheirText)
{
    TestEnv env;
    // A small file: one key 20,000 levels deep, one key of 20,000 values,
    // and the product's own key.
    QByteArray deep = "[HKEY_CURRENT_USER";
    for (int i = 0; i < 20000; ++i)
        deep += "\\k";
    deep += "]\r\n\"Deep\"=\"bottom\"\r\n";
    QByteArray wide = "[HKEY_CURRENT_USER\\Software\\Wide]\r\n";
    // Each number is filled up with zeros to eight digits, so 10 becomes 0000000a.
    for (int i = 0; i < 20000; ++i)
        wide +=
            "\"Value" + QByteArray::number(i) + "\"=dword:" + QByteArray::number(i, 16).rightJustified(8, '0') + "\r\n";
    const QByteArray hive =
        "Windows Registry Editor Version 5.00\r\n\r\n" + deep + "\r\n" + wide + "\r\n" +
        "[HKEY_CURRENT_USER\\Software\\Kestrune\\Orvela\\Settings]\r\n\"Language\"=dword:00000001\r\n";
    WriteBytes(env.UserHive(), hive);

    RegistryStore user(RegistryHive::CurrentUser);
    QElapsedTimer timer;
    // The time runs from the first read to the last lookup below, with the two writes and the
    // deletion in between.
    timer.start();
    testing::internal::CaptureStderr();
    EXPECT_EQ(user.ReadDword(kOrvela + "\\Settings", "Language"), 1u);
    const std::string report = testing::internal::GetCapturedStderr();
    EXPECT_NE(report.find("unreadable"), std::string::npos); // the key too deep to read is reported
    // The last of the 20,000 values, asked for in another case.
    EXPECT_EQ(user.ReadDword("Software\\Wide", "value19999"), 19999u);
    EXPECT_EQ(user.EnumValues("Software\\Wide").size(), 20000);
    EXPECT_TRUE(user.WriteDword("Software\\Wide", "Value20000", 20000));
    EXPECT_TRUE(user.WriteDword("Software\\Wide", "VALUE5", 55));
    EXPECT_EQ(user.ReadDword("Software\\Wide", "value5"), 55u);
    EXPECT_TRUE(user.DeleteValue("Software\\Wide", "Value7"));
    // 20,000 values, one more with "Value20000", none with "VALUE5", which replaces "Value5", and
    // one less with "Value7" make 20,000 again.
    EXPECT_EQ(user.EnumValues("Software\\Wide").size(), 20000);
    EXPECT_EQ(user.ReadDword("Software\\Wide", "Value8"), 8u);
    // A generous bound that shows nothing is quadratic: this took minutes.
    EXPECT_LT(timer.elapsed(), 20000);

    // The deep key is kept in the file as it was, through the writes.
    const QByteArray after = ReadBytes(env.UserHive());
    EXPECT_TRUE(after.contains(deep)) << "the deep section was not kept";
    EXPECT_TRUE(after.contains("\"Value5\"=dword:00000037\r\n")); // the first spelling stays

    // Keys within the depth bound read and write; deeper ones are refused.
    QString allowed, refused;
    // Each round adds one level, and the separator at the start adds none. The test only fixes
    // that the bound lies somewhere from 500 to 599 levels.
    for (int i = 0; i < 500; ++i)
        allowed += "\\d";
    for (int i = 0; i < 600; ++i)
        refused += "\\d";
    EXPECT_TRUE(user.WriteString(allowed, "V", "deep enough"));
    EXPECT_EQ(user.ReadString(allowed, "v"), "deep enough");
    // Only the deepest key was written; the levels above it must exist as well and list one subkey
    // each.
    EXPECT_TRUE(user.KeyExists("d\\d\\d"));
    EXPECT_EQ(user.EnumSubkeys("d\\d"), QStringList{"d"});
    EXPECT_FALSE(user.WriteString(refused, "V", "too deep"));
}

// The file has sections only for the lowest keys, as one written by another program may.
// "Software", "Maker", "Product" and "Paths" have none and must be taken from the paths of the
// keys below them.
TEST(RegistryStore, ParentsOfAKeyExistWithoutSectionsOfTheirOwn)
{
    TestEnv env;
    WriteBytes(env.UserHive(), "Windows Registry Editor Version 5.00\r\n\r\n"
                               "[HKEY_CURRENT_USER\\Software\\Maker\\Product\\Settings]\r\n\"A\"=\"1\"\r\n\r\n"
                               "[HKEY_CURRENT_USER\\Software\\Maker\\Other]\r\n\r\n"
                               "[HKEY_CURRENT_USER\\Software\\Maker\\Product\\Paths\\Deeper]\r\n\"B\"=\"2\"\r\n");
    RegistryStore user(RegistryHive::CurrentUser);
    EXPECT_TRUE(user.KeyExists("Software"));
    EXPECT_TRUE(user.KeyExists("software\\maker\\product"));
    // "Mak" is the start of "Maker" but not a key: paths are compared by whole names and not by
    // their first letters.
    EXPECT_FALSE(user.KeyExists("Software\\Mak"));
    EXPECT_EQ(user.EnumSubkeys(""), QStringList{"Software"});
    // "Product" has two sections below it and is still listed once. The order is by name, although
    // "Product" comes first in the file.
    EXPECT_EQ(user.EnumSubkeys("Software\\Maker"), (QStringList{"Other", "Product"}));
    EXPECT_EQ(user.EnumSubkeys("Software\\Maker\\Product"), (QStringList{"Paths", "Settings"}));
    // The key has no section of its own, yet deleting it must take away both sections below it and
    // leave "Other" alone.
    EXPECT_TRUE(user.DeleteKey("Software\\Maker\\Product"));
    EXPECT_EQ(user.EnumSubkeys("Software\\Maker"), QStringList{"Other"});
    EXPECT_EQ(user.ReadString("Software\\Maker\\Product\\Paths\\Deeper", "B"), std::nullopt);
}

TEST(RegistryStore, AHiveKeptInADotfilesFolderStaysLinkedAndKeepsItsMode)
{
    struct Case
    {
        const char* name;
        bool symbolic;
    };
    // Putting a new file in place of the hive would break either link: a symbolic link would
    // itself be replaced by a plain file, and a hard link would leave the old content under the
    // other name. The write has to reach the file in the dotfiles folder in both cases.
    for (const Case& c : {Case{"symbolic link", true}, Case{"hard link", false}}) {
        SCOPED_TRACE(c.name);
        TestEnv env;
        const QString kept = env.WriteFile("dotfiles/orvela.reg", "Windows Registry Editor Version 5.00\r\n\r\n"
                                                                  "[HKEY_CURRENT_USER\\Software\\Kestrune\\Orvela]\r\n"
                                                                  "\"Language\"=\"en\"\r\n");
        // Only the owner may read or write the file. A save that created a new file with the usual
        // mode would open it to others.
        ASSERT_EQ(::chmod(QFile::encodeName(kept).constData(), 0600), 0);
        // Neither kind of link creates folders, so the folder of the hive has to exist first.
        ASSERT_TRUE(QDir().mkpath(QFileInfo(env.UserHive()).path()));
        const QByteArray from = QFile::encodeName(kept);
        const QByteArray to = QFile::encodeName(env.UserHive());
        // Both calls take the existing file first and the new name second, and return 0 on
        // success.
        ASSERT_EQ(c.symbolic ? ::symlink(from.constData(), to.constData()) : ::link(from.constData(), to.constData()),
                  0);

        RegistryStore user(RegistryHive::CurrentUser);
        ASSERT_TRUE(user.WriteString(kOrvela, "Language", "fr"));

        EXPECT_EQ(QFileInfo(env.UserHive()).isSymLink(), c.symbolic);
        // Reading through the path in the dotfiles folder shows that the new value arrived there
        // and not only under the hive's own name.
        const RegistryStore fromDotfiles(RegistryHive::CurrentUser, kept);
        EXPECT_EQ(fromDotfiles.ReadString(kOrvela, "Language"), "fr");
        struct stat st
        {
        };
        ASSERT_EQ(::stat(from.constData(), &st), 0);
        // The mask drops the file type from the mode and leaves the permission bits.
        EXPECT_EQ(st.st_mode & 07777, 0600u);
    }
}

// The encoding may not be chosen once for the whole file. If the single byte E7 made all of it
// Windows-1252, the pair C3 A9 in "Title" would be read as two letters instead of "é".
TEST(RegistryStore, OneWesternByteLeavesTheUtf8ValuesBesideItAlone)
{
    TestEnv env;
    // A hive the program wrote (UTF-8), then edited by hand in a Western
    // editor that added one line in its own code page.
    WriteBytes(env.UserHive(), "Windows Registry Editor Version 5.00\r\n\r\n"
                               "[HKEY_CURRENT_USER\\Software\\Kestrune\\Orvela]\r\n"
                               "\"Title\"=\"\xC3\x89t\xC3\xA9 \xE2\x82\xAC\"\r\n"
                               "\"Folder\"=\"/home/z\xC3\xBC/Bilder\"\r\n"
                               "\"Edited\"=\"Fran\xE7"
                               "ais\"\r\n");
    const QString title = QString::fromUtf8("Été €");
    const QString folder = QString::fromUtf8("/home/zü/Bilder");
    RegistryStore user(RegistryHive::CurrentUser);
    EXPECT_EQ(user.ReadString(kOrvela, "Title"), title);
    EXPECT_EQ(user.ReadString(kOrvela, "Folder"), folder);
    EXPECT_EQ(user.ReadString(kOrvela, "Edited"), QString::fromUtf8("Français"));

    ASSERT_TRUE(user.WriteDword(kOrvela, "X", 1));
    const QByteArray after = ReadBytes(env.UserHive());
    // The title keeps its bytes through the write, while the E7 of the edited line becomes C3 A7,
    // so the file is now UTF-8 throughout.
    EXPECT_TRUE(after.contains("\"Title\"=\"\xC3\x89t\xC3\xA9 \xE2\x82\xAC\"")) << after.constData();
    EXPECT_TRUE(after.contains("\"Edited\"=\"Fran\xC3\xA7"
                               "ais\""))
        << after.constData();
    const RegistryStore fresh(RegistryHive::CurrentUser, env.UserHive());
    EXPECT_EQ(fresh.ReadString(kOrvela, "Title"), title);
    EXPECT_EQ(fresh.ReadString(kOrvela, "Folder"), folder);
}

// A hive is deleted only when nothing at all is left in it: a value, a
// line it could not read, or a hive kept through a link keeps the file.
TEST(RegistryStore, AHiveIsDeletedOnlyWhenNothingIsLeftInIt)
{
    // Keys without values do not count as content, so the first hive goes. In the last case the
    // hive is just as empty, and the link alone keeps it.
    const struct
    {
        const char* name;
        QByteArray content;
        bool link;
        bool deleted;
    } cases[] = {
        {"empty keys", "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software]\r\n\r\n", false,
         true},
        {"a value", "[HKEY_CURRENT_USER\\Software\\Other]\r\n\"Kept\"=dword:00000001\r\n", false, false},
        {"a comment", "[HKEY_CURRENT_USER\\Software]\r\n; the user's note\r\n", false, false},
        {"an unreadable section", "[HKEY_CLASSES_ROOT\\Other]\r\n", false, false},
        {"a link to the hive", "[HKEY_CURRENT_USER\\Software]\r\n", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestEnv env;
        // The file that holds the content and is checked at the end: the hive itself, or the
        // target when the hive is a link.
        QString file = env.UserHive();
        if (c.link) {
            file = env.Root() + "/dotfiles/orvela.reg";
            ASSERT_TRUE(QDir().mkpath(QFileInfo(env.UserHive()).path()));
            // The link is made before its target exists. WriteBytes then creates the target and
            // its folder.
            ASSERT_TRUE(QFile::link(file, env.UserHive()));
        }
        WriteBytes(file, c.content);
        RegistryStore user(RegistryHive::CurrentUser);
        testing::internal::CaptureStderr();
        EXPECT_EQ(user.DeleteFileWhenEmpty(), c.deleted);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(QFileInfo::exists(file), !c.deleted);
        if (c.deleted) {
            // The lock file beside the hive must go with it, or an empty hive would still leave
            // something behind.
            EXPECT_FALSE(QFileInfo::exists(env.UserHive() + ".lock"));
        } else {
            // A refused deletion may not rewrite the file either: its bytes stay as they were.
            EXPECT_EQ(ReadBytes(file), c.content);
        }
    }
}
