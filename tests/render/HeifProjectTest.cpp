// A project holding a phone picture: the HEIC itself travels in the
// project, and the page looks the same after saving and opening again.
#include "calendar/Kalender.h"
#include "i18n/Localizer.h"
#include "imaging/HeifTestUtil.h"
#include "model/BildManager.h"
#include "model/PictureTestUtil.h"
#include "model/ZadoveroDocument.h"
#include "render/PageExport.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

using namespace heiftest;
using namespace picturetest;

TEST(HeifProject, SavedOpenedAndExportedIdentically)
{
    TTestServices svc;
    RegisterKalenderTexts(svc.Services().Localizer());
    RegisterDocumentTexts(svc.Services().Localizer());

    // A portrait turned by its irot, so the turn has to survive the trip.
    const QByteArray heic = EncodeHeif({.Picture = Quadrants(96, 64), .Orientation = 6});
    ASSERT_FALSE(heic.isEmpty());
    const QString photo = svc.TempPath(QStringLiteral("IMG_0001.HEIC"));
    ASSERT_TRUE(WriteFile(photo, heic));

    const QString project = svc.TempPath(QStringLiteral("book.tpb"));
    const QString before = svc.TempPath(QStringLiteral("before"));
    const QString after = svc.TempPath(QStringLiteral("after"));
    {
        TFBDocument doc;
        doc.PageWidth = 100;
        doc.PageHeight = 150;
        TFBPage* page = doc.Pages.Add(std::make_unique<TFBPage>(&doc));
        auto* frame = static_cast<TFBPictureElement*>(page->Piclist.Add(std::make_unique<TFBPictureElement>(page)));
        frame->CenterX = 50;
        frame->CenterY = 75;
        frame->Width = 80;
        frame->Height = 120;
        frame->LoadPicture(photo);
        ASSERT_EQ(ExportSpreadsAsPng(doc, before, 100).size(), 1);
        doc.SaveToFile(project);
    }
    // A seed for the project-loading fuzz target, and a project to open.
    if (const QString seeds = qEnvironmentVariable("LUMARBO_PROJECT_SEEDS"); !seeds.isEmpty()) {
        QFile::remove(QDir(seeds).filePath(QStringLiteral("heic-photo.tpb")));
        ASSERT_TRUE(QFile::copy(project, QDir(seeds).filePath(QStringLiteral("heic-photo.tpb"))));
    }
    QString message;
    ASSERT_EQ(ExportProjectAsPng(project, after, 100, message), 0) << message.toStdString();

    const QString name = QDir(before).entryList({QStringLiteral("*.png")}).value(0);
    const QImage first(QDir(before).filePath(name));
    const QImage second(QDir(after).filePath(name));
    ASSERT_FALSE(first.isNull());
    EXPECT_TRUE(first == second);
    // The frame shows the picture upright: blue top-left, red top-right.
    const double px = 100 / 25.4;
    EXPECT_TRUE(Near(first.pixelColor(int(30 * px), int(40 * px)), Blue()));
    EXPECT_TRUE(Near(first.pixelColor(int(70 * px), int(40 * px)), Red()));

    TFBDocument back;
    back.LoadFromFile(project);
    ASSERT_EQ(back.Bildmanager().Count(), 1);
    EXPECT_EQ(back.Bildmanager().Item(0).File, heic);
}
