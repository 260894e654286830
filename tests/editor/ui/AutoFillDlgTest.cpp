// The fill dialog: where its photos come from, the options it hands on,
// and what it says will not fit before the fill starts.

#include "editor/ui/AutoFillDlg.h"

#include "model/ZadoveroDocument.h"
#include "model/ZadoveroDocumentHelper.h"
#include "support/TestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include <gtest/gtest.h>

namespace {

QString MakeFolder(TTestServices& env, int pictures)
{
    // The folder name is fixed, so each call in one TTestServices lands in the same directory.
    const QString dir = env.TempPath(QStringLiteral("fill"));
    QDir().mkpath(dir);
    QImage img(16, 12, QImage::Format_RGB32);
    img.fill(Qt::darkGreen);
    // Each picture gets its own name, p0.jpg, p1.jpg and on, so the folder holds exactly
    // `pictures` images.
    for (int i = 0; i < pictures; ++i)
        img.save(dir + QStringLiteral("/p%1.jpg").arg(i), "JPEG");
    // This text file is the folder's one entry that is not a picture; the test below still expects
    // Files() to count 30, so the dialog must leave it out.
    QFile notes(dir + "/notes.txt");
    notes.open(QIODevice::WriteOnly);
    notes.write("not a picture");
    return dir;
}

} // namespace

TEST(AutoFillDlg, TakesTheFolderWithoutASelectionAndSaysWhatWillNotFit)
{
    TTestServices env;
    TFBDocument doc;
    ASSERT_TRUE(ApplyProductSetup(doc, 31, 6, 0));
    const QString dir = MakeFolder(env, 30);

    // An empty selection together with a folder makes the dialog start on rbFolder with
    // rbSelection disabled.
    TAutoFillDlg dlg(nullptr, doc, {}, 0, dir);
    EXPECT_FALSE(dlg.rbSelection->isEnabled());
    EXPECT_TRUE(dlg.rbFolder->isChecked());
    EXPECT_EQ(dlg.Files().size(), 30);
    EXPECT_TRUE(dlg.btnOK->isEnabled());

    // The label is checked against ForecastAutoFill run on the dialog's own Options(), so label
    // and forecast function must agree on page and picture counts.
    dlg.cbRange->setCurrentIndex(1);
    dlg.sePerPage->setValue(4);
    TAutoFillOptions o = dlg.Options();
    const TAutoFillForecast added = ForecastAutoFill(doc, 30, o);
    ASSERT_GT(added.PagesAdded, 0);
    EXPECT_EQ(dlg.lblForecast->text(),
              QStringLiteral("30 Bilder auf %1 Seiten. %2 Seiten werden hinzugefügt.")
                  .arg(added.Pages + added.PagesAdded)
                  .arg(added.PagesAdded));

    // With adding pages turned off some pictures cannot be placed; the label then reports 30 minus
    // LeftOut as placed and LeftOut as omitted.
    dlg.chkAddPages->setChecked(false);
    const TAutoFillForecast short_ = ForecastAutoFill(doc, 30, dlg.Options());
    ASSERT_GT(short_.LeftOut, 0);
    EXPECT_EQ(dlg.lblForecast->text(), QStringLiteral("%1 Bilder auf %2 Seiten. %3 Bilder werden ausgelassen.")
                                           .arg(30 - short_.LeftOut)
                                           .arg(short_.Pages)
                                           .arg(short_.LeftOut));

    // A folder that does not exist yields an empty file list, and OK is disabled for it.
    dlg.edFolder->setText(dir + "/nothing-here");
    EXPECT_TRUE(dlg.Files().isEmpty());
    EXPECT_FALSE(dlg.btnOK->isEnabled());
}

TEST(AutoFillDlg, HandsOnTheSelectionAndTheChosenOptions)
{
    TTestServices env;
    TFBDocument doc;
    ASSERT_TRUE(ApplyProductSetup(doc, 31, 6, 0));
    const QStringList selection = {"/a/1.jpg", "/a/2.jpg"};
    // The two selected paths and start page 3 are handed in with a folder as well; the selection
    // still wins over the folder.
    TAutoFillDlg dlg(nullptr, doc, selection, 3, QStringLiteral("/a"));
    EXPECT_TRUE(dlg.rbSelection->isChecked());
    EXPECT_EQ(dlg.Files(), selection);
    // The per-page box starts from the document's default, not from a fixed number.
    EXPECT_EQ(dlg.sePerPage->value(), DefaultAutoFillMaxPerPage(doc));

    // Defaults: capture-time order, not the whole product, FromPage taken from the constructor
    // argument, and AddPages on.
    TAutoFillOptions o = dlg.Options();
    EXPECT_EQ(o.Order, TAutoFillOrder::CaptureTime);
    EXPECT_FALSE(o.WholeProduct);
    EXPECT_EQ(o.FromPage, 3);
    EXPECT_TRUE(o.AddPages);
    // Index 1 of cbOrder maps to FileName order and index 1 of cbRange to the whole product.
    dlg.cbOrder->setCurrentIndex(1);
    dlg.cbRange->setCurrentIndex(1);
    dlg.sePerPage->setValue(6);
    o = dlg.Options();
    EXPECT_EQ(o.Order, TAutoFillOrder::FileName);
    EXPECT_TRUE(o.WholeProduct);
    EXPECT_EQ(o.MaxPerPage, 6);
}

TEST(AutoFillDlg, ACalendarTakesNoPages)
{
    TTestServices env;
    TFBDocument doc;
    ASSERT_TRUE(ApplyProductSetup(doc, 61, 12, 2025));
    // For the product set up here the add-pages box is disabled, and Options() reports AddPages
    // false, although the other setup defaults it to true.
    TAutoFillDlg dlg(nullptr, doc, {"/a/1.jpg"}, 0);
    EXPECT_FALSE(dlg.chkAddPages->isEnabled());
    EXPECT_FALSE(dlg.Options().AddPages);
}
