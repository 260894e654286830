// Not run by the suite: opens one retouch dialog on a picture file through
// a frame's command, the way the context menu and the picture panel do, so
// that the dialogs can be tried by hand (and photographed) before those
// exist. For example, under a display:
//
//   LUMARBO_RETOUCH_PICTURE=photo.jpg LUMARBO_RETOUCH_DIALOG=hsl
//   LUMARBO_RETOUCH_ANGLE=90 build/tests/test_imaging_ui -platform xcb
//     --gtest_also_run_disabled_tests --gtest_filter='RetouchByHand.*'
//
// (one command line).
//
// Dialogs: hkig, hsl, swcol, redeye. A non-zero angle shows the page turned.

#include "imaging/ui/RetouchDialogRunner.h"
#include "model/BildManager.h"
#include "model/ZadoveroDocument.h"
#include "support/TestSupport.h"

#include <QString>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

TEST(RetouchByHand, DISABLED_OpenDialog)
{
    const QString path = qEnvironmentVariable("LUMARBO_RETOUCH_PICTURE");
    const QString which = qEnvironmentVariable("LUMARBO_RETOUCH_DIALOG", QStringLiteral("hkig"));
    const int angle = qEnvironmentVariableIntValue("LUMARBO_RETOUCH_ANGLE");
    ASSERT_FALSE(path.isEmpty()) << "LUMARBO_RETOUCH_PICTURE names the picture";

    TTestServices services;
    InstallRetouchDialogRunner(nullptr);
    TFBDocument doc;
    TFBPage* page = doc.Pages.Add(std::make_unique<TFBPage>(&doc));
    page->Seitenausrichtung = angle != 0;
    doc.ScreenQuerformatWinkel = float(angle);
    auto frame = std::make_unique<TFBPictureElement>(page);
    TFBPictureElement* f = static_cast<TFBPictureElement*>(page->Piclist.Add(std::move(frame)));
    f->LoadPicture(path);

    bool accepted = false;
    if (which == QLatin1String("hsl"))
        accepted = f->ShowHSLDlg();
    else if (which == QLatin1String("swcol"))
        accepted = f->ShowSWColDlg();
    else if (which == QLatin1String("redeye"))
        accepted = f->ShowRoteAugenDlg();
    else
        accepted = f->ShowHKIGDlg();
    const TBildManagerListItem* item = doc.Bildmanager().Find(f->RefIndex());
    std::printf("accepted: %d, picture now \"%s\"\n", int(accepted),
                item ? qPrintable(item->FileName) : "");
}
