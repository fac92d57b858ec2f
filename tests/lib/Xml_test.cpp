// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// The element-only XML documents: the exact bytes of a written file, the
// reader's behaviour on malformed text, round trips, and hostile downloads.
#include <gtest/gtest.h>

#include <random>

#include <QFile>
#include <QTemporaryDir>

#include "lib/PZXMLParser.h"
#include "lib/TextFile.h"

namespace {

QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A compact picture of a tree: name(child,child) or name=value for leaves;
// the document's root is always "(...)".
QString Describe(const CPZXMLData& element)
{
    // An element without children counts as a leaf, so an empty container also prints as "p=". The
    // root has no name and skips this branch, which is why an empty document gives "()" and not
    // "=".
    if (element.GetChildCount() == 0 && !element.GetName().isEmpty())
        return element.GetName() + '=' + element.GetValue();
    QStringList parts;
    for (const CPZXMLData* child : element.GetChildren())
        parts << Describe(*child);
    // The value of a container is left out. For example, "<r><x>1</x></r><s>3</s>" becomes
    // "(r(x=1),s=3)".
    return element.GetName() + '(' + parts.join(',') + ')';
}

} // namespace

TEST(XmlWriter, WritesTheWallpapersFileByteForByte)
{
    QTemporaryDir dir;
    CPZXMLParser document;
    // The root is a nameless holder that does not appear in the file; the visible top element is
    // its child. AddChild returns the new element, which is how the deeper levels are attached.
    CPZXMLData* top = document.GetRoot().AddChild("Wallpapers", "");
    CPZXMLData* entry = top->AddChild("WallpaperPath", "");
    entry->AddChild("Type", "Folder");
    // Accents, a surrogate pair, "&" and angle brackets in one value put both the encoding and the
    // escaping under the byte comparison.
    entry->AddChild("DiskPath", QString::fromUtf8("/home/zoé/Images/Été & <hiver> 𝄞"));
    const QString path = dir.filePath("Wallpapers.xml");
    ASSERT_TRUE(document.SaveToFile(QString(), path));
    EXPECT_EQ(ReadBytes(path), ReadBytes(ORVELA_TEST_DATA_DIR "/wallpapers-utf16le-bom-crlf-tabs.xml"));
}

TEST(XmlWriter, TopElementWithoutChildrenIsOneEmptyLeafAndHeaderIsUsedWhenGiven)
{
    CPZXMLParser document;
    document.GetRoot().AddChild("Wallpapers", "");
    EXPECT_EQ(document.ToDocumentText(), "<?xml version=\"1.0\"?>\r\n<Wallpapers></Wallpapers>\r\n");
    // A given header takes the place of the XML declaration and is written unchanged, so it has to
    // bring its own line end.
    EXPECT_EQ(document.ToDocumentText("<!-- mine -->\r\n"), "<!-- mine -->\r\n<Wallpapers></Wallpapers>\r\n");
    EXPECT_EQ(MakeIndent(3), "\t\t\t");
    EXPECT_EQ(MakeIndent(0), "");
    EXPECT_EQ(MakeIndent(-2), "");
}

TEST(XmlWriter, EntityTextInAValueIsWrittenAsItIs)
{
    CPZXMLParser document;
    // The writer escapes "<" and ">" but not "&". A literal "&lt;" in a value therefore looks the
    // same in the file as an escaped "<", and the reader turns both into "<".
    document.GetRoot().AddChild("Info", "&lt; & &gt; <b>");
    EXPECT_EQ(document.ToDocumentText(), "<?xml version=\"1.0\"?>\r\n<Info>&lt; & &gt; &lt;b&gt;</Info>\r\n");
    CPZXMLParser read;
    ASSERT_TRUE(read.ParseDocument(document.ToDocumentText()));
    EXPECT_EQ(read.GetRoot().GetChild(0)->GetValue(), "< & > <b>"); // the texts "&lt;" and "&gt;" do not survive
}

TEST(XmlReader, ReadsTheWrittenFileBack)
{
    QString text;
    ASSERT_TRUE(ReadTextFile(ORVELA_TEST_DATA_DIR "/wallpapers-utf16le-bom-crlf-tabs.xml", text));
    CPZXMLParser document;
    ASSERT_TRUE(document.ParseDocument(text));
    EXPECT_EQ(Describe(document.GetRoot()),
              QString::fromUtf8("(Wallpapers(WallpaperPath(Type=Folder,DiskPath=/home/zoé/Images/Été & <hiver> 𝄞)))"));
}

struct MalformedCase
{
    const char* name;
    const char* text;
    // False only for the declaration that is never closed. The other malformed texts in the table
    // return true with a shorter tree, so callers cannot take true to mean that everything was
    // read.
    bool documentResult;
    const char* tree; // Describe() of the root
};

// A closing tag must repeat the whole text of the opening one: "<b >" is not closed by "</b>", and
// reading stops there, which also loses the siblings after it. The first matching closing tag ends
// an element, so in "<a><a>x</a></a>" the outer content is "<a>x", whose inner tag has no end; the
// outer element stays, without child or value. A fault inside an element does not stop its parent:
// "p" comes out empty and "s" is still read.
constexpr MalformedCase kMalformedCases[] = {
    {"empty text", "", true, "()"},
    {"no declaration: read from the first character", "<a>1</a><b>2</b>", true, "(a=1,b=2)"},
    {"declaration not closed", "<?xml version=\"1.0\"<a>1</a>", false, "()"},
    {"text before the declaration is skipped", "junk<?xml?><a>1</a>", true, "(a=1)"},
    {"empty element forms", "<a/><b /><c></c>", true, "(a=,b=,c=)"},
    {"lt without gt ends the element", "<a>1</a><b", true, "(a=1)"},
    {"opening tag without closing tag", "<a>1</a><b>2", true, "(a=1)"},
    {"attribute needs the same text in the closing tag", "<a>1</a><b x=\"1\">2</b><c>3</c>", true, "(a=1)"},
    {"trailing blank in the opening tag", "<a>1</a><b >2</b>", true, "(a=1)"},
    {"element inside one of the same name", "<a><a>x</a></a>", true, "(a=)"},
    {"comment stops its element", "<r><x>1</x><!-- c --><y>2</y></r><s>3</s>", true, "(r(x=1),s=3)"},
    {"second processing instruction stops the root", "<?xml?><?pi x?><a>1</a>", true, "()"},
    {"malformed inner element keeps the outer one going", "<r><p><q>1</p></r><s>2</s>", true, "(r(p=),s=2)"},
    {"entities: only lt and gt are replaced", "<a>&lt;b&gt; &amp; &quot;</a>", true, "(a=<b> &amp; &quot;)"},
    {"blanks, tabs and line ends are kept", "<a> \t x \r\n</a>", true, "(a= \t x \r\n)"},
};

TEST(XmlReader, MalformedTextKeepsWhatWasReadBefore)
{
    for (const MalformedCase& c : kMalformedCases) {
        SCOPED_TRACE(c.name);
        CPZXMLParser document;
        EXPECT_EQ(document.ParseDocument(QString::fromUtf8(c.text)), c.documentResult);
        EXPECT_EQ(Describe(document.GetRoot()), QString::fromUtf8(c.tree));
    }
}

TEST(XmlReader, ContainerValueIsItsRawContentAndParseReportsMalformedContent)
{
    CPZXMLData element;
    // The second argument becomes the element's name, and the first is the content between its
    // tags. The value keeps the child's tags and the text after it, with only the entities
    // replaced.
    EXPECT_TRUE(element.Parse("<x>1</x> tail &lt;", "Top"));
    EXPECT_EQ(element.GetName(), "Top");
    EXPECT_EQ(element.GetValue(), "<x>1</x> tail <");
    CPZXMLData broken;
    EXPECT_FALSE(broken.Parse("<x>1</x><y>", "Top"));
    // The child read before the fault stays in place even though Parse reports failure.
    EXPECT_EQ(broken.GetChildCount(), 1);
}

TEST(XmlRoundTrip, RandomTreesComeBackUnchanged)
{
    // A fixed seed makes a failing round fail again on the next run.
    std::mt19937 random(20261217);
    // The size counts UTF-16 units, so 𝄞 fills two places and a value can receive just one half of
    // the pair. Such halves have to survive the trip through the file as well.
    const QString alphabet = QString::fromUtf8("ab <>&;\"'\t\r\nxyzé€𝄞/=?!");
    int serial = 0;
    // Names are unique in each tree: an element inside one of the same name
    // cannot be read back (the first closing tag ends the outer one).
    auto randomName = [&] {
        static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
        QString name;
        const int length = 1 + int(random() % 8);
        for (int i = 0; i < length; ++i)
            name += QChar(letters[random() % 52]);
        // The random part holds letters only, so the number at the end is enough to make each name
        // unique.
        return name + QString::number(serial++);
    };
    auto randomValue = [&] {
        QString value;
        const int length = int(random() % 12);
        for (int i = 0; i < length; ++i)
            value += alphabet.mid(int(random() % alphabet.size()), 1);
        return value.replace("&lt;", "&l").replace("&gt;", "&g"); // those texts read back as < and >
    };
    // A lambda declared with auto could not call itself, hence std::function. Each call adds one
    // to four children, so no container stays empty, and from depth 4 on only leaves are added,
    // which ends the recursion.
    std::function<void(CPZXMLData*, int)> fill = [&](CPZXMLData* parent, int depth) {
        const int children = 1 + int(random() % 4);
        for (int i = 0; i < children; ++i) {
            if (depth < 4 && random() % 3 == 0)
                fill(parent->AddChild(randomName(), QString()), depth + 1);
            else
                parent->AddChild(randomName(), randomValue());
        }
    };
    QTemporaryDir dir;
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        CPZXMLParser written;
        fill(written.GetRoot().AddChild(randomName(), QString()), 1);
        const QString path = dir.filePath(QString("tree%1.xml").arg(round));
        ASSERT_TRUE(written.SaveToFile(QString(), path));
        QString text;
        ASSERT_TRUE(ReadTextFile(path, text));
        CPZXMLParser read;
        ASSERT_TRUE(read.ParseDocument(text));
        // Comparing the descriptions leaves out container values, which differ by design: they are
        // empty in the built tree but hold the raw content once read.
        ASSERT_EQ(Describe(read.GetRoot()), Describe(written.GetRoot()));
    }
}

TEST(XmlHostile, NestingIsBoundedAndDeepDocumentsAreRefused)
{
    // Each level has its own name, so each closing tag finds its own element; nested(2) gives
    // "<a0><a1>x</a1></a0>".
    auto nested = [](int depth) {
        QString text;
        for (int i = 0; i < depth; ++i)
            text += "<a" + QString::number(i) + '>';
        text += "x";
        for (int i = depth - 1; i >= 0; --i)
            text += "</a" + QString::number(i) + '>';
        return text;
    };
    CPZXMLParser deepest;
    // MaxDepth itself is still accepted; the loop below walks down that many single children to
    // reach the "x".
    EXPECT_TRUE(deepest.ParseDocument(nested(CPZXMLData::MaxDepth)));
    const CPZXMLData* element = &deepest.GetRoot();
    for (int i = 0; i < CPZXMLData::MaxDepth; ++i) {
        ASSERT_EQ(element->GetChildCount(), 1);
        element = element->GetChild(0);
    }
    EXPECT_EQ(element->GetValue(), "x");

    CPZXMLParser tooDeep;
    EXPECT_FALSE(tooDeep.ParseDocument(nested(CPZXMLData::MaxDepth + 1)));
    // Too much depth empties the whole tree, unlike the malformed texts above, which keep what was
    // read before the fault.
    EXPECT_EQ(tooDeep.GetRoot().GetChildCount(), 0);

    // A megabyte of nesting of one name, and of distinct names.
    CPZXMLParser sameName;
    // Accepted because the first "</a>" ends the outermost element, and the openings left in its
    // content have no closing tag, so the depth never builds up.
    EXPECT_TRUE(sameName.ParseDocument(QString("<a>").repeated(120000) + QString("</a>").repeated(120000)));
    CPZXMLParser distinct;
    EXPECT_FALSE(distinct.ParseDocument(nested(60000)));
    EXPECT_EQ(distinct.GetRoot().GetChildCount(), 0);
}

TEST(XmlHostile, AMegabyteOfHostileTextIsReadWithoutHarm)
{
    // No ">" ever follows, so there is not a single complete tag in 1,048,576 characters.
    const QString megabyteOfLt = QString("<").repeated(1 << 20);
    const QString longTag = '<' + QString("n").repeated(1 << 19) + '>' + QString("x").repeated(1 << 19);
    // No "</a>" exists anywhere. Reading has to stop at the first "<a>", as repeating the search
    // for each of the 350,000 tags would scan the rest of the text every time.
    const QString unclosedSiblings = QString("<a>").repeated(350000);
    const QString manySiblings = QString("<a>&lt;</a>").repeated(90000);
    QString nestedWithBulk;
    // Each level carries 8,000 characters in front of its child, so the content of the outer
    // levels contains that of all inner ones.
    for (int i = 0; i < CPZXMLData::MaxDepth; ++i)
        nestedWithBulk += "<e" + QString::number(i) + '>' + QString("y").repeated(8000);
    for (int i = CPZXMLData::MaxDepth - 1; i >= 0; --i)
        nestedWithBulk += "</e" + QString::number(i) + '>';

    CPZXMLParser a;
    EXPECT_TRUE(a.ParseDocument(megabyteOfLt));
    EXPECT_EQ(a.GetRoot().GetChildCount(), 0);
    CPZXMLParser b;
    EXPECT_TRUE(b.ParseDocument(longTag));
    EXPECT_EQ(b.GetRoot().GetChildCount(), 0);
    CPZXMLParser c;
    EXPECT_TRUE(c.ParseDocument(unclosedSiblings));
    EXPECT_EQ(c.GetRoot().GetChildCount(), 0);
    CPZXMLParser d;
    EXPECT_TRUE(d.ParseDocument(manySiblings));
    // An assertion rather than an expectation, because the next line reads the child at index
    // 89999.
    ASSERT_EQ(d.GetRoot().GetChildCount(), 90000);
    EXPECT_EQ(d.GetRoot().GetChild(89999)->GetValue(), "<");
    CPZXMLParser e;
    EXPECT_TRUE(e.ParseDocument(nestedWithBulk));
    EXPECT_EQ(e.GetRoot().GetChildCount(), 1);
}
