/*
 * Covers the settings layer. TVQRegIniFile stores registry-like sections and values in a file, and
 * values written through one instance are read back through fresh instances of the same path.
 * TMyMemIniFile parses and writes INI text held in memory, including UTF-16 tables. GetDataFileIn
 * moves an old file from the program folder into the data folder. TFileInfo builds version texts
 * even for a missing file.
 */
#include "base/DataFolder.h"
#include "base/Errors.h"
#include "base/FileInfo.h"
#include "base/MyMemIniFile.h"
#include "base/VQRegistry.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <clocale>

namespace {

class RegistryTest : public ::testing::Test {
protected:
    // A fresh temporary folder per test; File() points into a "sub" folder that does not exist
    // yet, so every write here also depends on the store creating it.
    QTemporaryDir Dir;
    QString File() const { return Dir.filePath(QStringLiteral("sub/registry.json")); }
};

} // namespace

TEST_F(RegistryTest, BehavesLikeTheRegistryAcrossInstances)
{
    {
        TVQRegIniFile reg(File());
        reg.WriteString(QString(), QStringLiteral("BaseDir"), QStringLiteral("  /home/a b/  "));
        reg.WriteInteger(QStringLiteral("Master"), QStringLiteral("Left"), -12);
        reg.WriteBool(QStringLiteral("Master"), QStringLiteral("Flag"), true);
        // Backslashes separate nested section levels; the whole path names one section.
        reg.WriteString(QStringLiteral("Druckeinstellung\\Photo\\Drucker 1"), QStringLiteral("Drucker"),
                        QStringLiteral("Drucker 1"));
        // Includes zero and 0xFF bytes, so the binary value must round-trip byte for byte and not
        // as C text.
        const char bin[] = {'\0', '\x01', '\xFF', '\x7F', '\0'};
        reg.WriteBinaryData(QStringLiteral("Druckeinstellung\\Photo\\Drucker 1"), QStringLiteral("DeviceMode"),
                            bin, int(sizeof bin));
    }
    // A new instance on the same path, so everything below is read from the file and not from
    // memory.
    TVQRegIniFile reg(File());
    // Blanks are kept, names match whatever their case.
    EXPECT_EQ(reg.ReadString(QString(), QStringLiteral("basedir"), QString()), QStringLiteral("  /home/a b/  "));
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("MASTER"), QStringLiteral("left"), 0), -12);
    EXPECT_TRUE(reg.ReadBool(QStringLiteral("master"), QStringLiteral("FLAG"), false));
    // Every level of the section path is matched without regard to case, as are the value names.
    EXPECT_EQ(reg.ReadString(QStringLiteral("druckeinstellung\\PHOTO\\drucker 1"), QStringLiteral("Drucker"), QString()),
              QStringLiteral("Drucker 1"));
    // A section of the same name at another level is another key.
    EXPECT_EQ(reg.ReadString(QStringLiteral("Photo"), QStringLiteral("Drucker"), QStringLiteral("none")),
              QStringLiteral("none"));

    const QString sec = QStringLiteral("Druckeinstellung\\Photo\\Drucker 1");
    // GetDataSize gives the stored byte count, 5 here, and -1 for a missing value.
    ASSERT_EQ(reg.GetDataSize(sec, QStringLiteral("devicemode")), 5);
    char buf[5] = {};
    EXPECT_EQ(reg.ReadBinaryData(sec, QStringLiteral("DeviceMode"), buf, 5), 5);
    EXPECT_EQ(QByteArray(buf, 5), QByteArray("\0\x01\xFF\x7F\0", 5));
    char small[2];
    // A buffer smaller than the stored data throws Exception instead of returning part of it.
    EXPECT_THROW(reg.ReadBinaryData(sec, QStringLiteral("DeviceMode"), small, 2), Exception);

    // Missing values give the defaults.
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("Master"), QStringLiteral("Top"), 77), 77);
    EXPECT_EQ(reg.GetDataSize(sec, QStringLiteral("nothing")), -1);
    EXPECT_EQ(reg.ReadString(QStringLiteral("Nowhere"), QStringLiteral("x"), QStringLiteral("d")),
              QStringLiteral("d"));
}

// Floats are written with a decimal comma whether the C locale or the Qt default locale is "C" or
// German, so 2.5 is stored as the text "2,5".
TEST_F(RegistryTest, FloatsUseTheCommaWhateverTheLocale)
{
    const QLocale saved;
    // Both the C locale and the Qt default locale are saved here and restored after the loop, so
    // later tests run with the locale they started with.
    const std::string savedC = std::setlocale(LC_ALL, nullptr);
    for (const char* locale : {"C", "de_DE.UTF-8"}) {
        std::setlocale(LC_ALL, locale); // may be missing on the machine; the Qt locale below still counts
        QLocale::setDefault(QLocale(QString::fromLatin1(locale)));
        TVQRegIniFile reg(File());
        reg.WriteFloat(QStringLiteral("Druck"), QStringLiteral("RandlosverschiebungY"), 2.5);
        EXPECT_EQ(reg.ReadString(QStringLiteral("Druck"), QStringLiteral("RandlosverschiebungY"), QString()),
                  QStringLiteral("2,5"));
        EXPECT_DOUBLE_EQ(reg.ReadFloat(QStringLiteral("Druck"), QStringLiteral("RandlosverschiebungY"), 0), 2.5);
        // A small negative value must come back equal within EXPECT_DOUBLE_EQ's tolerance after
        // passing through the stored text.
        reg.WriteFloat(QStringLiteral("Druck"), QStringLiteral("Small"), -0.000125);
        EXPECT_DOUBLE_EQ(reg.ReadFloat(QStringLiteral("Druck"), QStringLiteral("Small"), 0), -0.000125);
    }
    std::setlocale(LC_ALL, savedC.c_str());
    QLocale::setDefault(saved);

    struct Case {
        const char* Text;
        bool Ok;
        double Value;
    };
    // CommaTextToFloat accepts blanks around the number, whole numbers, a leading comma (",5"
    // gives 0.5) and an exponent ("1,5E-3" gives 0.0015). It rejects a decimal point, empty text,
    // letters and a second comma.
    const Case cases[] = {
        {"2,5", true, 2.5},   {" -1,25 ", true, -1.25}, {"3", true, 3},   {",5", true, 0.5},
        {"1,5E-3", true, 0.0015}, {"2.5", false, 0},    {"", false, 0},   {"abc", false, 0},
        {"1,2,3", false, 0},
    };
    for (const Case& c : cases) {
        // The value is only checked when parsing succeeds, so what v holds after a failure is not
        // pinned down.
        double v = -99;
        EXPECT_EQ(CommaTextToFloat(QString::fromLatin1(c.Text), v), c.Ok) << c.Text;
        if (c.Ok) {
            EXPECT_DOUBLE_EQ(v, c.Value) << c.Text;
        }
    }
    TVQRegIniFile reg(File());
    reg.WriteString(QStringLiteral("Druck"), QStringLiteral("Bad"), QStringLiteral("2.5"));
    // A stored text that does not parse, such as "2.5", makes ReadFloat return the caller's
    // default of 7.0.
    EXPECT_DOUBLE_EQ(reg.ReadFloat(QStringLiteral("Druck"), QStringLiteral("Bad"), 7.0), 7.0);
}

// Both instances open the file before either writes, yet the third sees both values. A write
// therefore merges with what the file holds at that moment instead of saving a stale copy of it.
TEST_F(RegistryTest, KeepsWhatAnotherInstanceWroteMeanwhile)
{
    TVQRegIniFile first(File());
    TVQRegIniFile second(File());
    first.WriteInteger(QString(), QStringLiteral("Sprache"), 1);
    second.WriteString(QStringLiteral("Master"), QStringLiteral("x"), QStringLiteral("y"));
    TVQRegIniFile third(File());
    EXPECT_EQ(third.ReadInteger(QString(), QStringLiteral("Sprache"), -99), 1);
    EXPECT_EQ(third.ReadString(QStringLiteral("Master"), QStringLiteral("x"), QString()), QStringLiteral("y"));
}

TEST_F(RegistryTest, UnwritableOrDamagedFilesDoNotStopTheProgram)
{
    // Settings are written while the window closes; a failure there must
    // not throw. A folder where the file should be makes every write fail,
    // also for root.
    QDir().mkpath(File());
    {
        TVQRegIniFile reg(File());
        EXPECT_NO_THROW(reg.WriteInteger(QString(), QStringLiteral("Sprache"), 3));
    }
    // The blocking folder is removed so that the torn-file part can create the file itself.
    QDir(File()).removeRecursively();

    // A torn file (from a tool that does not write atomically) reads as
    // empty, and the next write replaces it with a complete one.
    QFile f(File());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Cut off in the middle of a name, so the content cannot be parsed.
    f.write("{\"sections\": [ {\"name\": \"Mas");
    f.close();
    TVQRegIniFile reg(File());
    EXPECT_EQ(reg.ReadInteger(QString(), QStringLiteral("Sprache"), -99), -99);
    reg.WriteInteger(QString(), QStringLiteral("Sprache"), 4);
    // A fresh instance reads 4, so the write replaced the torn content with a whole file.
    EXPECT_EQ(TVQRegIniFile(File()).ReadInteger(QString(), QStringLiteral("Sprache"), -99), 4);
}

// The parser ignores lines before the first section header and lines starting with ';'. It keeps
// blanks inside keys and values, splits only at the first '=' ("Formel=a=b" gives "a=b") and
// matches keys and section names without regard to case. A second "[localizer]" block joins the
// first. ReadSections lists sections in the order they first appear.
TEST(MemIniFile, ParsesLanguageTableText)
{
    TMyMemIniFile ini;
    ini.SetLines({
        QStringLiteral("orphan=before any section"),
        QStringLiteral("[Localizer]"),
        QStringLiteral("NoLanguageFile=A"),
        QStringLiteral(";comment=x"),
        QStringLiteral(""),
        QStringLiteral("[Default]"),
        QStringLiteral("Seitenzahl=count"),
        QStringLiteral("Seite=page"),
        QStringLiteral("Photo Balloons =Photo Balloons "),
        QStringLiteral("Formel=a=b"),
        QStringLiteral("seite=second"),
        QStringLiteral("[localizer]"),
        QStringLiteral("Other=B"),
    });
    EXPECT_EQ(ini.ReadSections(), QStringList({QStringLiteral("Localizer"), QStringLiteral("Default")}));
    // Both blocks of the same section are one section.
    EXPECT_EQ(ini.ReadString(QStringLiteral("LOCALIZER"), QStringLiteral("other"), QString()), QStringLiteral("B"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Localizer"), QStringLiteral("NoLanguageFile"), QString()),
              QStringLiteral("A"));
    // "Seite" is not "Seitenzahl"; the first matching line wins.
    EXPECT_EQ(ini.ReadString(QStringLiteral("Default"), QStringLiteral("Seite"), QString()), QStringLiteral("page"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Default"), QStringLiteral("Photo Balloons "), QString()),
              QStringLiteral("Photo Balloons "));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Default"), QStringLiteral("Formel"), QString()), QStringLiteral("a=b"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Default"), QStringLiteral("orphan"), QStringLiteral("-")),
              QStringLiteral("-"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Default"), QStringLiteral(";comment"), QStringLiteral("-")),
              QStringLiteral("-"));

    // Replaces the first "Seite" line regardless of case. The saved output shows the key spelled
    // as written here, "SEITE". Writing to a missing section ("New") adds that section.
    ini.WriteString(QStringLiteral("default"), QStringLiteral("SEITE"), QStringLiteral("replaced"));
    ini.WriteString(QStringLiteral("New"), QStringLiteral("k"), QStringLiteral("v"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Default"), QStringLiteral("Seite"), QString()),
              QStringLiteral("replaced"));
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    ini.SaveToStream(out);
    // SaveToStream ends lines with CR LF and puts an empty line after each section.
    EXPECT_TRUE(out.data().contains("[New]\r\nk=v\r\n\r\n"));
    EXPECT_TRUE(out.data().contains("SEITE=replaced\r\n"));
}

TEST(MemIniFile, ReadsUtf16Tables)
{
    const QString text = QStringLiteral(u"[Default]\r\nÖffnen=Open\r\nDrucken=Print\r\n");
    // Builds UTF-16 little-endian text: the FF FE byte order mark, then each code unit as its low
    // byte followed by its high byte.
    QByteArray wide("\xFF\xFE", 2);
    for (QChar c : text) {
        wide.append(char(c.unicode() & 0xFF));
        wide.append(char(c.unicode() >> 8));
    }
    QBuffer buf(&wide);
    buf.open(QIODevice::ReadOnly);
    TMyMemIniFile ini;
    ini.LoadFromWideStream(buf);
    // The key is matched without regard to case beyond ASCII too: "öffnen" finds "Öffnen".
    EXPECT_EQ(ini.ReadString(QStringLiteral("default"), QStringLiteral(u"öffnen"), QString()), QStringLiteral("Open"));
    EXPECT_EQ(ini.ReadSection(QStringLiteral("Default")).size(), 2);

    // Loading a missing file leaves no sections, so the table read just before is dropped, not
    // kept.
    ini.LoadFromFile(QStringLiteral("/nonexistent/table.txt"));
    EXPECT_TRUE(ini.ReadSections().isEmpty());
}

// Moves custcolo.dat from the program folder into the data folder and returns the new path. The
// old file is gone only because the moved copy holds the same bytes. A second call with a file
// already in the data folder leaves both files in place.
TEST(DataFolder, MovesAnOldFileOnlyAfterAVerifiedCopy)
{
    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("data"));
    const QString prog = dir.filePath(QStringLiteral("prog"));
    QDir().mkpath(data);
    QDir().mkpath(prog);
    QFile old(prog + QStringLiteral("/custcolo.dat"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("colours");
    old.close();

    const QString path = GetDataFileIn(data, prog, QStringLiteral("custcolo.dat"));
    EXPECT_EQ(path, data + QStringLiteral("/custcolo.dat"));
    EXPECT_FALSE(QFile::exists(prog + QStringLiteral("/custcolo.dat")));
    QFile moved(path);
    ASSERT_TRUE(moved.open(QIODevice::ReadOnly));
    EXPECT_EQ(moved.readAll(), QByteArray("colours"));

    // A file already in the data folder is never replaced.
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("older");
    old.close();
    GetDataFileIn(data, prog, QStringLiteral("custcolo.dat"));
    EXPECT_TRUE(QFile::exists(prog + QStringLiteral("/custcolo.dat")));

    // GetDataFolder ends with a slash, and the folder exists after the call.
    EXPECT_TRUE(GetDataFolder().endsWith(QStringLiteral("/Quarn/Lumarbo/")));
    EXPECT_TRUE(QDir(GetDataFolder()).exists());
}

// Works on a path that does not exist. RegistryText pads the version parts as 1.02.0003.0004 for
// 1, 2, 3 and 4. StartPictureText gives "V. 1.2.3 " with a trailing blank. An unknown key gives
// "Nicht gefunden".
TEST(FileInfo, VersionTexts)
{
    TFileInfo info(QStringLiteral("/nonexistent"));
    const TProjVersion& v = info.FileVersion();
    EXPECT_EQ(info.RegistryText(), QString::asprintf("%d.%.2d.%.4d.%.4d", v.vv, v.rr, v.mm, v.pp));
    EXPECT_EQ(info.StartPictureText(), QString::asprintf("V. %d.%d.%d ", v.vv, v.rr, v.mm));
    EXPECT_EQ(info.GetValue(QStringLiteral("ProductName")), QStringLiteral("Lumarbo"));
    EXPECT_EQ(info.GetValue(QStringLiteral("Comments")), QStringLiteral("Nicht gefunden"));
}

