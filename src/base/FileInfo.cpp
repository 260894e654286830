/*
 * Fills TFileInfo from the build's version macros and a fixed table of string values. It formats
 * the version three ways: for the start picture, for the info box and for the settings.
 */
#include "base/FileInfo.h"

#include "Version.h"

#include <QCoreApplication>
#include <QFileInfo>

TFileInfo::TFileInfo(const QString& fileName)
    : Name(fileName.isEmpty() && QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : fileName)
{
    FileVer = {LUMARBO_VERSION_MAJOR, LUMARBO_VERSION_MINOR, LUMARBO_VERSION_RELEASE, LUMARBO_VERSION_BUILD};
    // The product version is always the file version.
    ProductVer = FileVer;
    FileDate = QFileInfo(Name).lastModified();
    const QString version = QStringLiteral("%1.%2.%3.%4").arg(FileVer.vv).arg(FileVer.rr).arg(FileVer.mm).arg(FileVer.pp);
    Strings = {
        {QStringLiteral("CompanyName"), QStringLiteral("Quarn")},
        {QStringLiteral("FileDescription"), QStringLiteral("Lumarbo")},
        {QStringLiteral("FileVersion"), version},
        {QStringLiteral("InternalName"), QStringLiteral("lumarbo")},
        {QStringLiteral("LegalCopyright"), QStringLiteral("Quarn")},
        {QStringLiteral("OriginalFilename"), QStringLiteral("lumarbo")},
        {QStringLiteral("ProductName"), QStringLiteral("Lumarbo")},
        {QStringLiteral("ProductVersion"), version},
    };
}

QString TFileInfo::GetValue(const QString& name) const
{
    // The lookup is exact and case-sensitive; any other name gives the fixed fallback text.
    return Strings.value(name, QStringLiteral("Nicht gefunden"));
}

QString TFileInfo::StartPictureText() const
{
    return QString::asprintf("V. %d.%d.%d ", FileVer.vv, FileVer.rr, FileVer.mm);
}

QString TFileInfo::InfoBoxText() const
{
    // %.4d pads to at least four digits but never cuts, so build 12345 prints as 12345.
    return QString::asprintf("V %d.%d.%d Build %.4d", FileVer.vv, FileVer.rr, FileVer.mm, FileVer.pp);
}

QString TFileInfo::RegistryText() const
{
    // The minor number is padded to two digits, and the release and build numbers to four.
    return QString::asprintf("%d.%.2d.%.4d.%.4d", FileVer.vv, FileVer.rr, FileVer.mm, FileVer.pp);
}
