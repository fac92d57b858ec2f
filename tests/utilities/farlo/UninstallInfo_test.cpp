// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// The uninstall helper apart from its dialog: the description it reads and
// the folders it may delete.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "lib/TextFile.h"
#include "lib/TokenizeCommandLine.h"
#include "tests/support/TestEnv.h"
#include "utilities/farlo/UninstallInfo.h"

namespace {

// Tests how the uninstall description is read, which data folders may be erased and how the
// feedback address is built. The fixture gives each test its own TestEnv and derives the two
// company folders from it, so the erasing tests work on folders below that environment. Those
// tests build real folders and links, call the helper and then look at what is left on disk. The
// feedback test needs no folders and stands outside the fixture.
class FarloData : public ::testing::Test
{
  protected:
    // Makes a folder with one file in it; returns the folder.
    QString MakeFolder(const QString& path) const
    {
        QDir().mkpath(path);
        QFile f(path + "/keep.txt");
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("data");
        return path;
    }

    // Must stay the first member: the two paths below are initialised from it, and members are
    // initialised in the order they are declared.
    TestEnv env;
    QString userCompany = env.DataHome() + "/Kestrune";
    QString commonCompany = env.CommonAppData() + "/Kestrune";
};

TEST_F(FarloData, ReadsEveryGroupInFileOrder)
{
    const QString path = env.Root() + "/desc with blanks.xml";
    // The description repeats ProgramData and Language, puts an unknown element between two folder
    // names and adds a second root after the end. The folders of both ProgramData groups must be
    // collected, French must count although English comes first, and the AppID in the second root
    // must not replace the real one.
    ASSERT_TRUE(WriteTextFile(path,
                              "<?xml version=\"1.0\"?>\r\n"
                              "<UninstallInfo>\r\n"
                              "\t<ProgramData>\r\n\t\t<FolderName>Orvela</FolderName>\r\n\t</ProgramData>\r\n"
                              "\t<AppData>\r\n\t\t<FolderName>Orvela</FolderName>\r\n"
                              "\t\t<Other>x</Other>\r\n\t\t<FolderName>Orvela Cache</FolderName>\r\n\t</AppData>\r\n"
                              "\t<ProgramData>\r\n\t\t<FolderName>Shared</FolderName>\r\n\t</ProgramData>\r\n"
                              "\t<Language>English</Language>\r\n\t<Language>French</Language>\r\n"
                              "\t<AppID>orvela-free</AppID>\r\n\t<AppName>Orvela</AppName>\r\n"
                              "\t<AppVersion>1.00</AppVersion>\r\n"
                              "</UninstallInfo>\r\n<Ignored><AppID>no</AppID></Ignored>\r\n"));
    CUninstallInfo info;
    ASSERT_TRUE(ReadUninstallDescription(path, info));
    EXPECT_EQ(info.programDataFolders, QStringList({"Orvela", "Shared"}));
    EXPECT_EQ(info.appDataFolders, QStringList({"Orvela", "Orvela Cache"}));
    EXPECT_TRUE(info.IsFrench());
    EXPECT_EQ(info.AppID, "orvela-free");
    EXPECT_EQ(info.AppName, "Orvela");
    EXPECT_EQ(info.AppVersion, "1.00");

    QStringList tokens;
    // The path contains blanks, so the quotes have to hold it together as one token. The switch is
    // in capitals here, while the program's other tests write it in small letters.
    TokenizeCommandLine("/UDESCFILEPATH \"" + path + "\"", tokens);
    EXPECT_EQ(FindDescriptionPath(tokens), path);
}

TEST_F(FarloData, OnlyAnUnreadableFileFails)
{
    CUninstallInfo info;
    EXPECT_FALSE(ReadUninstallDescription("", info));
    EXPECT_FALSE(ReadUninstallDescription(env.Root() + "/missing.xml", info));
    EXPECT_FALSE(ReadUninstallDescription(env.Root(), info)); // a folder is not a description

    // A file that opens but holds no XML counts as read and leaves the fields empty. Callers
    // cannot take true to mean that a product was named.
    const QString garbage = env.WriteFile("garbage.xml", "this is not xml <<<");
    EXPECT_TRUE(ReadUninstallDescription(garbage, info));
    EXPECT_TRUE(info.programDataFolders.isEmpty());
    EXPECT_FALSE(info.IsFrench());
    EXPECT_TRUE(info.AppID.isEmpty());
}

TEST_F(FarloData, DeletesOnlyInsideTheCompanyFolders)
{
    // Keep is not listed in the description, so it shows that neighbours of an erased folder
    // survive.
    MakeFolder(commonCompany + "/Orvela");
    MakeFolder(userCompany + "/Orvela");
    MakeFolder(userCompany + "/Keep");
    const QString outside = MakeFolder(env.Root() + "/outside");
    // A link inside the company folder that points outside it.
    ASSERT_TRUE(QFile::link(outside, userCompany + "/Linked"));

    CUninstallInfo info;
    info.programDataFolders = {"Orvela"};
    // The entries try the company folder itself, its parents, an absolute path, and a link both as
    // the target and as a step on the way. The valid name comes last, which proves that refused
    // entries do not stop the loop.
    info.appDataFolders = {"", ".", "..", "../outside", "/etc", "Orvela/../..", "Linked", "Linked/sub", "Orvela"};
    EraseUninstallDataFolders(info);

    EXPECT_FALSE(QFileInfo::exists(commonCompany + "/Orvela"));
    EXPECT_FALSE(QFileInfo::exists(userCompany + "/Orvela"));
    EXPECT_TRUE(QFileInfo::exists(userCompany + "/Keep/keep.txt"));
    EXPECT_TRUE(QFileInfo::exists(outside + "/keep.txt"));
    // The link itself must remain too, not just the folder it points to.
    EXPECT_TRUE(QFileInfo(userCompany + "/Linked").isSymLink());
    // Keep and Linked are still inside, so this company folder is not empty and stays.
    EXPECT_TRUE(QFileInfo::exists(userCompany));
    // The common company folder held nothing else: left empty, it goes.
    EXPECT_FALSE(QFileInfo::exists(commonCompany));
}

TEST_F(FarloData, RefusedNamesResolveToNothing)
{
    // The folder must exist, otherwise each name would be refused for that reason and the loop
    // would prove nothing.
    QDir().mkpath(userCompany);
    // "a/./b" would stay inside the company folder and is refused all the same: a dot part
    // anywhere rules a name out.
    for (const char* name : {"", ".", "..", "/abs", "a/../..", "a/./b", "../x"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(ResolveDataFolder(userCompany, name).isEmpty());
    }
    EXPECT_EQ(ResolveDataFolder(userCompany, "Orvela"), userCompany + "/Orvela");
    // A nested name is allowed, and its trailing slash is dropped from the result.
    EXPECT_EQ(ResolveDataFolder(userCompany, "Orvela/Sub/"), userCompany + "/Orvela/Sub");
    // A missing company folder, or one that is a link, deletes nothing.
    EXPECT_TRUE(ResolveDataFolder(env.Root() + "/nowhere/Kestrune", "Orvela").isEmpty());
    EXPECT_TRUE(ResolveDataFolder(QString(), "Orvela").isEmpty());
    const QString linkedCompany = env.Root() + "/linked-company";
    // The link leads to a valid company folder, so the refusal can only come from its being a
    // link.
    ASSERT_TRUE(QFile::link(userCompany, linkedCompany));
    EXPECT_TRUE(ResolveDataFolder(linkedCompany, "Orvela").isEmpty());
}

TEST_F(FarloData, CompanyFoldersFollowTheLocations)
{
    EXPECT_EQ(GetUserCompanyFolder(), userCompany);
    EXPECT_EQ(GetCommonCompanyFolder(), commonCompany);
}

TEST(FarloFeedback, AddressCarriesTheProductAndLanguage)
{
    EXPECT_EQ(BuildFeedbackUrl("www.kestrune.example", "orvela-free", false),
              "http://www.kestrune.example/productfeedback/?action=uninstall&productid=orvela-free&lang=english");
    // An empty identifier keeps its key with no value, and the last argument switches the language
    // to french.
    EXPECT_EQ(BuildFeedbackUrl("w", "", true), "http://w/productfeedback/?action=uninstall&productid=&lang=french");
    // An identifier from the description cannot add query keys.
    EXPECT_EQ(BuildFeedbackUrl("w", "x&lang=de#y", false),
              "http://w/productfeedback/?action=uninstall&productid=x%26lang%3Dde%23y&lang=english");
}

} // namespace
