// The retouch dialogs as the picture store and the frames run them: which
// picture a dialog gets, what becomes of the store's items and counts on OK
// and on cancel, and undo afterwards. The dialogs are scripted.

#include "base/Errors.h"
#include "imaging/RetouchDialogs.h"
#include "imaging/RoteAugen.h"
#include "model/BildManager.h"
#include "model/DocumentTestUtil.h"
#include "model/PictureTestUtil.h"
#include "model/Undo.h"
#include "support/TestSupport.h"

#include <QHash>

#include <gtest/gtest.h>

#include <functional>

using namespace picturetest;

namespace {

// One record per opened dialog: which dialog, the size of the picture it was handed, and the angle
// it got.
struct TCall {
    TRetouchDialog Dialog;
    QSize Size;
    int Angle;
};

// Stands in for the user interface while it lives.
class TScriptedDialogs {
public:
    // What the user does with the picture; true: OK.
    std::function<bool(TRetouchDialog, QImage&, int)> User = [](TRetouchDialog, QImage&, int) {
        // Until a test sets User, every dialog counts as cancelled.
        return false;
    };
    std::vector<TCall> Calls;

    TScriptedDialogs()
    {
        // The runner this replaces is kept and put back by the destructor, so other code sees its
        // own runner again once this object is gone.
        Previous = SetRetouchDialogRunner([this](TRetouchDialog d, QImage& picture, int angle) {
            // The size is logged before User runs, because User may replace or change the picture.
            Calls.push_back({d, picture.size(), angle});
            return User(d, picture, angle);
        });
    }
    ~TScriptedDialogs() { SetRetouchDialogRunner(std::move(Previous)); }

private:
    TRetouchDialogRunner Previous;
};

bool Brighten(TRetouchDialog, QImage& picture, int)
{
    // Starting from the grey test files, the tests treat a red channel above 200 afterwards as
    // proof that this filter ran.
    ApplyFilterDialog(TRetouchDialog::HKIG, picture, {50, 0, 0, 1});
    return true;
}

bool Cancel(TRetouchDialog, QImage&, int)
{
    return false;
}

// OK without having moved a slider.
bool ConfirmUnchanged(TRetouchDialog d, QImage&, int)
{
    // Returns true even when the values are not identity, but reports a failure. The "identity OK"
    // case thus always confirms a dialog in which nothing was moved.
    if (IsIdentityFilter(d, InitialFilterValues(d)))
        return true;
    ADD_FAILURE() << "the scripted user only confirms identity settings";
    return true;
}

int RedAt(const QImage& img, int x, int y)
{
    return img.pixelColor(x, y).red();
}

class RetouchTest : public ::testing::Test {
public:
    // Three frames on one page: A and B are used for sharing and linking, and Other stays empty.
    RetouchTest()
    {
        Page = AddPage(Doc);
        A = AddElement<TFBPictureElement>(Page, 50, 50, 40, 30);
        B = AddElement<TFBPictureElement>(Page, 120, 50, 40, 30);
        Other = AddElement<TFBPictureElement>(Page, 120, 150, 40, 30);
    }

    QString PictureFile(const QString& name, const QImage& img)
    {
        const QString path = Services.TempPath(name);
        // EXPECT rather than ASSERT, because this helper returns a value; a failed save is
        // reported, but the path is still returned.
        EXPECT_TRUE(img.save(path, "PNG"));
        return path;
    }

    QString GreyFile()
    {
        // The fill has red 100, well below the 200 the tests read as filtered.
        QImage img(64, 48, QImage::Format_RGB32);
        img.fill(QColor(100, 110, 120));
        return PictureFile(QStringLiteral("grey.png"), img);
    }

    TBildmanager& Store() { return Doc.Bildmanager(); }
    TUndoManager& Undo() { return GetUndoManager(); }

    // Every picture's count equals the number of frames holding it.
    void ExpectCountsMatchHolders()
    {
        // Only frames on Page count as holders. Every held index must be in the store, and every
        // store item's count must equal its holders, so a left-over item with a positive count
        // fails.
        QHash<int, int> holders;
        for (int i = 0; i < Page->Piclist.Count(); ++i)
            if (const int r = Frame(Page, i)->RefIndex(); r != -1)
                ++holders[r];
        for (auto it = holders.cbegin(); it != holders.cend(); ++it)
            EXPECT_NE(Store().Find(it.key()), nullptr) << "held picture missing: " << it.key();
        for (int i = 0; i < Store().Count(); ++i)
            EXPECT_EQ(Store().Item(i).RefCount, holders.value(Store().Item(i).RefIndex))
                << "picture " << Store().Item(i).RefIndex;
    }

    // True if any store item's file name contains "Clone". Used to detect a copy left behind after
    // a cancelled dialog.
    bool AnyClone() const
    {
        for (int i = 0; i < Doc.Bildmanager().Count(); ++i)
            if (Doc.Bildmanager().Item(i).FileName.contains(QStringLiteral("Clone")))
                return true;
        return false;
    }

protected:
    TTestServices Services;
    TFBDocument Doc;
    TFBPage* Page = nullptr;
    TFBPictureElement* A = nullptr;
    TFBPictureElement* B = nullptr;
    TFBPictureElement* Other = nullptr;
    // Dialogs is declared last, so it is destroyed first and the previous runner is restored while
    // Doc still exists.
    TScriptedDialogs Dialogs;
};

TEST_F(RetouchTest, StoreKeepsTheConfirmedResultUnderTheDialogsPrefix)
{
    struct TCase {
        TRetouchDialog Dialog;
        bool (TBildmanager::*Show)(int, int);
        const char* Prefix;
    } const cases[] = {
        {TRetouchDialog::HKIG, &TBildmanager::ShowHKIGDlg, "A "},
        {TRetouchDialog::HSL, &TBildmanager::ShowHSLDlg, "B "},
        {TRetouchDialog::SWCol, &TBildmanager::ShowSWColDlg, "C "},
        {TRetouchDialog::RoteAugen, &TBildmanager::ShowRoteAugenDlg, "C "},
    };
    // The red-eye dialog shares the "C " prefix with the black-and-white/colour dialog. The stored
    // name is the prefix followed by the original path, and the stored bytes become a JPEG.
    const QString path = GreyFile();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Prefix);
        // Each case adds the same file again and drops that reference at the end with DecRefCount.
        const int ref = Store().AddFile(path);
        const QByteArray before = Store().Find(ref)->File;
        Dialogs.Calls.clear();
        Dialogs.User = Brighten;
        EXPECT_TRUE((Store().*c.Show)(ref, 0));
        ASSERT_EQ(Dialogs.Calls.size(), 1u);
        EXPECT_EQ(Dialogs.Calls[0].Dialog, c.Dialog);
        const TBildManagerListItem* item = Store().Find(ref);
        EXPECT_EQ(item->FileName, QString::fromLatin1(c.Prefix) + path);
        EXPECT_NE(item->File, before);
        EXPECT_TRUE(IsJpeg(item->File));
        EXPECT_GT(RedAt(Store().GetBitmap(ref), 10, 10), 200);
        Store().DecRefCount(ref);
    }
}

TEST_F(RetouchTest, StoreOpensNoDialogForUnknownIndicesAndRaisesForPicturesWithoutPixels)
{
    // Indices the store does not know open no dialog and give false. An item whose file is missing
    // throws instead.
    EXPECT_FALSE(Store().ShowHKIGDlg(-1, 0));
    EXPECT_FALSE(Store().ShowRoteAugenDlg(4711, 90));
    const int empty = Store().AddFile(Services.TempPath(QStringLiteral("missing.jpg")));
    ASSERT_NE(Store().Find(empty), nullptr);
    EXPECT_THROW(Store().ShowSWColDlg(empty, 0), Exception);
    EXPECT_TRUE(Dialogs.Calls.empty());

    // A frame showing the missing picture: an error, and no record stays.
    A->SetRefIndex(empty);
    EXPECT_THROW(A->ShowHSLDlg(), Exception);
    EXPECT_EQ(Undo().Count(), 0);
    // An empty frame opens nothing and pushes nothing.
    EXPECT_FALSE(Other->ShowHKIGDlg());
    EXPECT_EQ(Undo().Count(), 0);
    EXPECT_TRUE(Dialogs.Calls.empty());
}

TEST_F(RetouchTest, FilterDialogsGetTheUnturnedPictureAndTheScreenAngle)
{
    // A turned page with a screen angle of -90 passes 270 to the dialog, the same angle brought
    // into the range 0 to 359. The picture itself arrives unturned at 80 x 40, with red in its
    // top-left corner.
    Page->Seitenausrichtung = 1;
    Doc.ScreenQuerformatWinkel = -90;
    A->LoadPicture(PictureFile(QStringLiteral("q.png"), Quadrants(80, 40)));
    QImage seen;
    Dialogs.User = [&](TRetouchDialog d, QImage& picture, int angle) {
        seen = picture;
        return Brighten(d, picture, angle);
    };
    ASSERT_TRUE(A->ShowHKIGDlg());
    ASSERT_EQ(Dialogs.Calls.size(), 1u);
    EXPECT_EQ(Dialogs.Calls[0].Angle, 270);
    EXPECT_EQ(seen.size(), QSize(80, 40));
    EXPECT_TRUE(Near(CornerColor(seen, TopLeft), Red()));
    // The result is stored as it was given: upright.
    const QImage stored = A->GetPicture();
    EXPECT_EQ(stored.size(), QSize(80, 40));
    EXPECT_GT(CornerColor(stored, TopLeft).red(), 240);
    EXPECT_LT(CornerColor(stored, TopLeft).blue(), CornerColor(stored, BottomLeft).blue());
}

TEST_F(RetouchTest, RedEyeIsRetouchedWhereTheUserSawItAndStoredUpright)
{
    // A 5 x 5 red spot on grey around picture pixel (21, 11) of 60 x 30.
    QImage img(60, 30, QImage::Format_RGB32);
    img.fill(QColor(90, 100, 110));
    for (int y = 9; y < 14; ++y)
        for (int x = 19; x < 24; ++x)
            img.setPixelColor(x, y, QColor(230, 20, 30));
    const QString path = PictureFile(QStringLiteral("eye.png"), img);

    struct TCase {
        float ScreenAngle;
        QSize Seen;
        QPoint SpotSeen; // the spot's centre in the turned picture
    } const cases[] = {
        {90, QSize(30, 60), QPoint(30 - 1 - 11, 21)}, // a quarter turn clockwise
        {270, QSize(30, 60), QPoint(11, 60 - 1 - 21)},
        {-90, QSize(30, 60), QPoint(11, 60 - 1 - 21)},
        {0, QSize(60, 30), QPoint(21, 11)},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.ScreenAngle);
        // Only a turned page turns the picture, so the 0 case also uses an upright page.
        Page->Seitenausrichtung = c.ScreenAngle != 0;
        Doc.ScreenQuerformatWinkel = c.ScreenAngle;
        A->LoadPicture(path);
        Dialogs.User = [&](TRetouchDialog, QImage& picture, int angle) {
            EXPECT_EQ(angle, 0);
            EXPECT_EQ(picture.size(), c.Seen);
            EXPECT_GT(RedAt(picture, c.SpotSeen.x(), c.SpotSeen.y()), 200);
            TPixPinsel brush(9, 9);
            brush.MakeCircle();
            PaintRedEye(picture, brush, c.SpotSeen);
            return true;
        };
        ASSERT_TRUE(A->ShowRoteAugenDlg());
        const QImage stored = A->GetPicture();
        ASSERT_EQ(stored.size(), QSize(60, 30));
        EXPECT_LT(RedAt(stored, 21, 11), 60) << "the spot lost its red";
        // The surrounding grey has red 90, so a value above 70 shows that the area outside the
        // brush was left alone.
        EXPECT_GT(RedAt(stored, 40, 20), 70) << "grey around it stays";
        EXPECT_TRUE(Store().Find(A->RefIndex())->FileName.startsWith(QStringLiteral("C ")));
        // Clearing the frame lets the next case load the file into an empty frame.
        A->ClearPicture();
    }
}

// What OK and Cancel do to the store and the undo stack, for a frame that
// holds its picture alone, shares it with another frame, or is linked.
TEST_F(RetouchTest, CopyOnWriteHappensOnlyAfterOk)
{
    enum TSharing { Alone, SharedUnlinked, Linked };
    struct TCase {
        const char* Name;
        TSharing Sharing;
        bool (*User)(TRetouchDialog, QImage&, int);
        bool Changed;
        bool SameIndex;    // A keeps its index
        int ItemsAfter;    // store items after the command
        bool BFiltered;    // B shows the new picture
    } const cases[] = {
        {"alone", Alone, Brighten, true, true, 1, false},
        {"shared with an unlinked frame", SharedUnlinked, Brighten, true, false, 2, false},
        {"linked pair", Linked, Brighten, true, false, 1, true},
        {"cancel alone", Alone, Cancel, false, true, 1, false},
        {"cancel shared", SharedUnlinked, Cancel, false, true, 1, false},
        {"cancel linked", Linked, Cancel, false, true, 1, false},
        {"identity OK", SharedUnlinked, ConfirmUnchanged, false, true, 1, false},
    };
    // A frame alone is filtered in place and keeps its index. A frame sharing with an unlinked
    // frame moves to a new item, which makes 2 items. A linked pair both move to the new picture
    // and the old one is freed. Cancel and an unchanged OK touch nothing.
    const QString path = GreyFile();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TFBPictureLink* link = nullptr;
        if (c.Sharing == Linked) {
            link = Doc.AddPictureLink();
            link->Add(A);
            link->Add(B);
        }
        A->LoadPicture(path);
        if (c.Sharing == SharedUnlinked)
            B->CopyPictureFrom(*A);
        const int old = A->RefIndex();
        const int oldB = B->RefIndex();
        const QByteArray oldBytes = Store().Find(old)->File;
        const int itemsBefore = Store().Count();
        const int countBefore = Store().Find(old)->RefCount;
        Doc.Modified = false;
        Dialogs.User = c.User;

        EXPECT_EQ(A->ShowHKIGDlg(), c.Changed);
        EXPECT_EQ(Store().Count(), c.ItemsAfter);
        EXPECT_EQ(A->RefIndex() == old, c.SameIndex);
        EXPECT_FALSE(AnyClone() && !c.Changed) << "a cancelled dialog leaves no copy";
        EXPECT_EQ(Doc.Modified, c.Changed);
        EXPECT_EQ(Undo().Count(), c.Changed ? 1 : 0);
        ExpectCountsMatchHolders();
        // Red above 200 at (5, 5) means A shows the filtered picture.
        EXPECT_EQ(RedAt(A->GetPicture(), 5, 5) > 200, c.Changed);
        if (c.Sharing != Alone) {
            // B keeps sharing A's index when the two are linked or when nothing changed.
            EXPECT_EQ(B->RefIndex() == A->RefIndex(), c.BFiltered || !c.Changed);
            EXPECT_EQ(RedAt(B->GetPicture(), 5, 5) > 200, c.BFiltered);
        }
        if (!c.Changed) {
            EXPECT_EQ(Store().Count(), itemsBefore);
            EXPECT_EQ(Store().Find(old)->RefCount, countBefore);
            EXPECT_EQ(Store().Find(old)->File, oldBytes);
            EXPECT_EQ(Store().Find(old)->FileName, path);
        } else {
            if (c.Sharing == Linked) {
                EXPECT_EQ(Store().Find(old), nullptr) << "the old picture is freed";
            }
            if (c.Sharing == SharedUnlinked) {
                EXPECT_EQ(B->RefIndex(), oldB);
                EXPECT_EQ(Store().Find(oldB)->File, oldBytes);
            }
            // Undo brings the old pixels back to every frame that had them.
            Undo().Undo(Doc);
            EXPECT_LT(RedAt(A->GetPicture(), 5, 5), 150);
            if (c.Sharing != Alone) {
                EXPECT_LT(RedAt(B->GetPicture(), 5, 5), 150);
            }
            EXPECT_EQ(Store().Find(A->RefIndex())->File, oldBytes);
            ExpectCountsMatchHolders();
        }

        // Frames, link and undo stack are cleared, and the store must then be empty, so each case
        // starts with zero items.
        A->ClearPicture();
        B->ClearPicture();
        if (link)
            Doc.DeletePictureLink(link);
        Undo().Clear();
        ASSERT_EQ(Store().Count(), 0);
    }
}

TEST_F(RetouchTest, AFailedEncodingLeavesTheFramesAndTheStackAsTheyWere)
{
    const QString path = GreyFile();
    A->LoadPicture(path);
    B->CopyPictureFrom(*A);
    const int old = A->RefIndex();
    // Wider than any JPEG can be.
    Dialogs.User = [](TRetouchDialog, QImage& picture, int) {
        // JPEG sizes are limited to 65535 per side, so a width of 70000 cannot be encoded.
        picture = QImage(70000, 1, QImage::Format_RGB32);
        picture.fill(Qt::white);
        return true;
    };
    // The failed encoding throws and changes nothing: both frames keep the old index, the store
    // keeps its single item under the original name, and no undo record is pushed.
    EXPECT_THROW(A->ShowSWColDlg(), Exception);
    EXPECT_EQ(A->RefIndex(), old);
    EXPECT_EQ(B->RefIndex(), old);
    EXPECT_EQ(Store().Count(), 1);
    EXPECT_EQ(Store().Find(old)->FileName, path);
    EXPECT_EQ(Undo().Count(), 0);
    ExpectCountsMatchHolders();
}

} // namespace
