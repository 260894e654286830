// The retouch dialogs driven without their modal loop: slider input through
// synthetic events, previews and results read from the widgets.

#include "i18n/Localizer.h"
#include "imaging/RetouchDialogs.h"
#include "imaging/ui/DlgFilter.h"
#include "imaging/ui/DlgRoteAugen.h"
#include "imaging/ui/FilterPic.h"
#include "imaging/ui/FilterSlider.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

// Sends a key press and its release to w through QApplication::sendEvent, which delivers them
// synchronously.
void KeyClick(QWidget* w, Qt::Key key, const QString& text = QString())
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &release);
}

// Types text one character at a time as Qt::Key_unknown events, so the widget sees only the
// character text.
void Type(QWidget* w, const QString& text)
{
    for (QChar c : text)
        KeyClick(w, Qt::Key_unknown, QString(c));
}

// A release holds no buttons, and a move names no button but keeps button as held. So every move
// sent through this helper looks like a drag, even after a release.
void Mouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::LeftButton)
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent e(type, QPointF(at), QPointF(w->mapToGlobal(at)), type == QEvent::MouseMove ? Qt::NoButton : button,
                  held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Spins the event loop for ms milliseconds so that timers, such as the slider's delayed change,
// can fire.
void Wait(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Red top left, green top right, blue bottom left, yellow bottom right.
QImage Quadrants(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    p.fillRect(0, 0, w / 2, h / 2, QColor(220, 30, 30));
    p.fillRect(w / 2, 0, w - w / 2, h / 2, QColor(30, 200, 30));
    p.fillRect(0, h / 2, w / 2, h - h / 2, QColor(30, 30, 220));
    p.fillRect(w / 2, h / 2, w - w / 2, h - h / 2, QColor(230, 220, 30));
    return img;
}

// Colour at a fraction of the width and height. For example, (0.25, 0.25) lies inside the top-left
// quadrant at any size.
QColor At(const QImage& img, double fx, double fy)
{
    return img.pixelColor(int(img.width() * fx), int(img.height() * fy));
}

// True only when every pixel has equal red, green and blue.
bool IsGrey(const QImage& img)
{
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            if (c.red() != c.green() || c.green() != c.blue())
                return false;
        }
    return true;
}

// Gives each test the services the dialogs use, such as the localizer, for the life of the test.
class RetouchDialogsUi : public ::testing::Test {
protected:
    TTestServices Services;
};

TEST_F(RetouchDialogsUi, SliderEditTakesTypedValuesAndEnterStaysInTheDialog)
{
    // Shown and made active so that setFocus and hasFocus below act as in a real window.
    TDlgFilterHKIG dialog;
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    TFilterSlider* brightness = dialog.Sliders[0];
    TFilterSlider* gamma = dialog.Sliders[3];

    brightness->Edit()->setFocus();
    brightness->Edit()->selectAll();
    Type(brightness->Edit(), QStringLiteral("15x0")); // the letter is refused
    // Typed over the selection, 1, 5 and 0 arrive and the x is dropped. The resulting 150 is held
    // at the slider's top of 100.
    EXPECT_EQ(brightness->Position(), 100);
    EXPECT_EQ(brightness->Edit()->text(), QStringLiteral("100"));

    // The separator comes from the slider's model, so the typed text matches the locale in use.
    const QString sep = QString(gamma->SliderModel().DecimalSeparator());
    gamma->Edit()->setFocus();
    gamma->Edit()->selectAll();
    // 0.05 is below the gamma slider's lowest value, so it is raised to 0.1 and shown with two
    // decimals.
    Type(gamma->Edit(), QStringLiteral("0") + sep + QStringLiteral("05"));
    EXPECT_DOUBLE_EQ(gamma->Position(), 0.1);
    EXPECT_EQ(gamma->Edit()->text(), QStringLiteral("0") + sep + QStringLiteral("10"));

    // Return takes the value but must not reach the dialog's default button: the dialog stays open
    // with result 0, and focus goes to the slider itself.
    KeyClick(gamma->Edit(), Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(dialog.result(), 0) << "Enter in the edit must not press OK";
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(gamma->hasFocus());

    // Keys on the slider itself.
    KeyClick(gamma, Qt::Key_R, QStringLiteral("r"));
    // R set the slider back to 1, and End and Home reach the range ends 10 and 0.1.
    EXPECT_EQ(gamma->Position(), 1);
    KeyClick(gamma, Qt::Key_End);
    EXPECT_EQ(gamma->Position(), 10);
    EXPECT_EQ(gamma->Edit()->text(), QStringLiteral("10") + sep + QStringLiteral("00"));
    KeyClick(gamma, Qt::Key_Home);
    EXPECT_DOUBLE_EQ(gamma->Position(), 0.1);
    dialog.reject();
}

TEST_F(RetouchDialogsUi, SliderReportsOnceAfterTheDelayAndFollowsTheMouse)
{
    TFilterSlider slider;
    slider.resize(510, 30);
    int changes = 0;
    slider.OnChange = [&] { ++changes; };
    // With a 40 ms delay, three quick SetPosition calls fold into one OnChange after the delay,
    // and ChangePending shows that a change is waiting.
    slider.SetChangeDelay(40);
    slider.SetPosition(10);
    slider.SetPosition(20);
    slider.SetPosition(30);
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(slider.ChangePending());
    Wait(150);
    EXPECT_EQ(changes, 1);

    // With a delay of 0 every change reports at once, so the press and the drag below add the two
    // changes that bring the count to 3.
    slider.SetChangeDelay(0);
    const int left = slider.TrackLeft(), right = slider.TrackRight();
    // A press on the track jumps there, a drag follows the mouse.
    Mouse(&slider, QEvent::MouseButtonPress, QPoint(left, 10));
    EXPECT_EQ(slider.Position(), -100);
    Mouse(&slider, QEvent::MouseMove, QPoint(right, 10));
    EXPECT_EQ(slider.Position(), 100);
    Mouse(&slider, QEvent::MouseButtonRelease, QPoint(right, 10));
    Mouse(&slider, QEvent::MouseMove, QPoint(left, 10));
    EXPECT_EQ(slider.Position(), 100) << "no drag after the release";
    EXPECT_EQ(changes, 3);
}

TEST_F(RetouchDialogsUi, TurnedPageShowsBothPreviewsTurnedButOkFiltersTheUprightPicture)
{
    TDlgFilterHKIG dialog;
    const QImage picture = Quadrants(400, 200);
    // The angle 90 turns both previews a quarter clockwise, so the 400 x 200 picture becomes a
    // tall preview.
    dialog.SetPicture(picture, 90);
    const QImage before = dialog.panAlt->Image();
    ASSERT_LT(before.width(), before.height());
    // A quarter turn clockwise: blue comes to the top left.
    EXPECT_EQ(At(before, 0.25, 0.25), QColor(30, 30, 220));
    EXPECT_EQ(dialog.panNeu->Image().size(), before.size());

    dialog.Sliders[0]->SetChangeDelay(0);
    // With no delay, moving slider 0 to 50 recomputes the after preview at once, and the top-left
    // blue rises to 255.
    dialog.Sliders[0]->SetPosition(50);
    const QImage after = dialog.panNeu->Image();
    EXPECT_EQ(after.size(), before.size());
    EXPECT_EQ(At(after, 0.25, 0.25).blue(), 255);
    EXPECT_EQ(dialog.panAlt->Image(), before) << "the before preview stays";

    // OK filters the upright picture rather than the preview. The result's top left is the red
    // quadrant, lightened to (255, 158, 158), and the progress bar ends at 100.
    dialog.BtnOKClick();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.ProgressBar->value(), 100);
    const QImage result = dialog.Picture();
    EXPECT_EQ(result.size(), picture.size());
    EXPECT_EQ(At(result, 0.25, 0.25), QColor(255, 158, 158));
    EXPECT_EQ(picture.pixelColor(0, 0), QColor(220, 30, 30)) << "the caller's picture is a copy";
}

TEST_F(RetouchDialogsUi, OkWithoutMovingASliderLeavesThePictureAlone)
{
    // For HKIG and HSL, OK at the start values returns the image given to SetPicture, sharing its
    // very pixel buffer.
    for (int kind = 0; kind < 2; ++kind) {
        std::unique_ptr<TDlgFilter> dialog;
        if (kind == 0)
            dialog = std::make_unique<TDlgFilterHKIG>();
        else
            dialog = std::make_unique<TDlgFilterHSL>();
        const QImage picture = Quadrants(64, 32);
        dialog->SetPicture(picture, 0);
        dialog->BtnOKClick();
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
        EXPECT_EQ(dialog->Picture().constBits(), picture.constBits()) << "not even copied";
    }
}

TEST_F(RetouchDialogsUi, BlackAndWhiteThenResetBringsTheTintBack)
{
    TDlgFilterSWCol dialog;
    const QImage picture = Quadrants(64, 32);
    dialog.SetPicture(picture, 0);
    EXPECT_FALSE(IsGrey(dialog.panNeu->Image())) << "the default tint shows from the start";
    // The bottom-right yellow quadrant after the tint, kept to check that Reset brings back
    // exactly this colour.
    const QColor tint = At(dialog.panNeu->Image(), 0.75, 0.75);
    EXPECT_GT(tint.red(), tint.blue()) << "warm brown";

    // Black/white sets the second slider to -100, which turns the preview grey.
    dialog.BtnSchwarzWeissClick();
    EXPECT_EQ(dialog.Sliders[1]->Position(), -100);
    EXPECT_TRUE(IsGrey(dialog.panNeu->Image()));

    // Reset returns the sliders to -80 and -40, and the preview to the same tinted colour.
    dialog.BtnResetClick();
    EXPECT_EQ(dialog.Sliders[0]->Position(), -80);
    EXPECT_EQ(dialog.Sliders[1]->Position(), -40);
    EXPECT_EQ(At(dialog.panNeu->Image(), 0.75, 0.75), tint);

    // After Black/white, OK greys the full-size result, not only the preview.
    dialog.BtnSchwarzWeissClick();
    dialog.BtnOKClick();
    EXPECT_TRUE(IsGrey(dialog.Picture()));
    EXPECT_EQ(dialog.Picture().size(), picture.size());
}

TEST_F(RetouchDialogsUi, PreviewBackgrounds)
{
    // Both dialogs get a white 1000 x 10 strip, which fills only a thin band in the middle of each
    // preview. HKIG paints the rest in the window colour, HSL in black.
    TDlgFilterHKIG hkig;
    TDlgFilterHSL hsl;
    // A very wide picture leaves most of the panel to its background.
    QImage strip(1000, 10, QImage::Format_RGB32);
    strip.fill(Qt::white);
    hkig.SetPicture(strip, 0);
    hsl.SetPicture(strip, 0);
    const QImage a = hkig.panAlt->grab().toImage();
    const QImage b = hsl.panAlt->grab().toImage();
    EXPECT_EQ(a.pixelColor(a.width() / 2, 10), hkig.palette().color(QPalette::Window));
    EXPECT_EQ(b.pixelColor(b.width() / 2, 10), QColor(Qt::black));
    EXPECT_EQ(b.pixelColor(b.width() / 2, b.height() / 2), QColor(Qt::white));
}

TEST_F(RetouchDialogsUi, DialogsSpeakEnglishAfterASwitch)
{
    // Index 1 gives English texts to dialogs built afterwards. Switching back to 0 is checked on
    // the dialogs already built, so their German texts return while they are open.
    TLocalizer& loc = Services.Services().Localizer();
    loc.SwitchLanguage(1);
    TDlgFilterSWCol swcol;
    TDlgFilterHKIG hkig;
    TDlgRoteAugen redEye;
    EXPECT_EQ(swcol.windowTitle(), QStringLiteral("Picture retouch"));
    EXPECT_EQ(swcol.BtnSchwarzWeiss->text(), QStringLiteral("Black/white"));
    EXPECT_EQ(swcol.Labels[0]->text(), QStringLiteral("Hue"));
    EXPECT_EQ(hkig.Labels[2]->text(), QStringLiteral("Intensity"));
    EXPECT_EQ(hkig.BtnReset->text(), QStringLiteral("Reset"));
    EXPECT_EQ(redEye.BtnRedEye->toolTip(), QStringLiteral("Paint over red eyes"));
    EXPECT_EQ(redEye.BtnAbbrechen->text(), QStringLiteral("Cancel"));
    loc.SwitchLanguage(0);
    EXPECT_EQ(swcol.BtnSchwarzWeiss->text(), QStringLiteral("Schwarz/Weiß"));
    EXPECT_EQ(hkig.Labels[2]->text(), QStringLiteral("Intensität"));
}

// A shown red-eye dialog holding a 200 x 100 grey-blue picture with a 10 x 10 red spot over x
// 60..69 and y 40..49.
class RedEyeDialogUi : public RetouchDialogsUi {
protected:
    RedEyeDialogUi()
    {
        picture = QImage(200, 100, QImage::Format_RGB32);
        picture.fill(QColor(90, 100, 110));
        for (int y = 40; y < 50; ++y)
            for (int x = 60; x < 70; ++x)
                picture.setPixelColor(x, y, QColor(230, 20, 30));
        dialog.SetPicture(picture);
        dialog.show();
    }
    // Mouse events go to the scroll box's viewport, where the view handles them.
    QWidget* Viewport() { return dialog.ScrollBox->viewport(); }

    QImage picture;
    TDlgRoteAugen dialog;
};

TEST_F(RedEyeDialogUi, BrushRetouchesUnderTheMouseOnPressAndDrag)
{
    // A drag with the hand tool (the whole picture is in view: nothing
    // scrolls) neither paints nor zooms.
    Mouse(Viewport(), QEvent::MouseButtonPress, QPoint(65, 45));
    Mouse(Viewport(), QEvent::MouseButtonRelease, QPoint(95, 45));
    EXPECT_EQ(dialog.Picture().pixelColor(65, 45).red(), 230) << "the hand tool does not paint";
    EXPECT_EQ(dialog.ScrollBox->State().Zoom(), 1);

    // The red-eye button switches to the brush, which hides the cursor over the viewport.
    dialog.BtnRedEyeClick();
    EXPECT_EQ(Viewport()->cursor().shape(), Qt::BlankCursor);
    Mouse(Viewport(), QEvent::MouseButtonPress, QPoint(62, 42));
    Mouse(Viewport(), QEvent::MouseMove, QPoint(67, 47), Qt::LeftButton);
    {
        // The same drag built by hand: no button changes, and the left one is held.
        QMouseEvent drag(QEvent::MouseMove, QPointF(67, 47), QPointF(Viewport()->mapToGlobal(QPoint(67, 47))),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Viewport(), &drag);
    }
    Mouse(Viewport(), QEvent::MouseButtonRelease, QPoint(67, 47));
    // Under the brush at the press point (62, 42) and at the drag end (67, 47), red falls from 230
    // to 25 while green and blue stay.
    EXPECT_EQ(dialog.Picture().pixelColor(62, 42), QColor(25, 20, 30));
    EXPECT_EQ(dialog.Picture().pixelColor(67, 47), QColor(25, 20, 30));
    // (69, 49) is two pixels off the drag end on both axes, the corner that the circle of 5 leaves
    // out.
    EXPECT_EQ(dialog.Picture().pixelColor(69, 49).red(), 230) << "outside the brush of 5";
    EXPECT_EQ(picture.pixelColor(62, 42).red(), 230) << "the caller's picture is a copy";
    EXPECT_EQ(dialog.Picture().format(), QImage::Format_RGB32);
    EXPECT_TRUE(dialog.Modified());
}

TEST_F(RedEyeDialogUi, ZoomShowsSquarePixelsAndTheOutlineGoesWithTheMouse)
{
    // Two left clicks with the hand tool zoom in to 2.25 around the spot.
    for (int i = 0; i < 2; ++i) {
        Mouse(Viewport(), QEvent::MouseButtonPress, QPoint(64, 44));
        Mouse(Viewport(), QEvent::MouseButtonRelease, QPoint(64, 44));
    }
    // At 2.25 the 200 x 100 picture is shown as 450 x 225.
    EXPECT_DOUBLE_EQ(dialog.ScrollBox->State().Zoom(), 2.25);
    EXPECT_EQ(dialog.ScrollBox->State().DisplaySize(), QSize(450, 225));
    // Ctrl+wheel with a negative delta zooms in once more.
    QWheelEvent wheel(QPointF(10, 10), QPointF(Viewport()->mapToGlobal(QPoint(10, 10))), QPoint(),
                      QPoint(0, -120), Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(Viewport(), &wheel);
    EXPECT_DOUBLE_EQ(dialog.ScrollBox->State().Zoom(), 3.375);
    // The keyboard zooms too.
    KeyClick(dialog.ScrollBox, Qt::Key_Plus, QStringLiteral("+"));
    // Plus and minus on the scroll box multiply and divide the zoom by 1.5.
    EXPECT_DOUBLE_EQ(dialog.ScrollBox->State().Zoom(), 3.375 * 1.5);
    KeyClick(dialog.ScrollBox, Qt::Key_Minus, QStringLiteral("-"));
    EXPECT_DOUBLE_EQ(dialog.ScrollBox->State().Zoom(), 3.375);

    const QImage shown = Viewport()->grab().toImage();
    // At 3.375, picture pixel (60, 40) spans display x 202.5 to 205.875 and y 135 to 138.375.
    // Display point (204, 137) lies inside it, and subtracting the scroll gives its viewport
    // point.
    const QPoint scroll = dialog.ScrollBox->ScrollPosition();
    // Picture pixel (60, 40), the spot's corner, covers display pixels
    // 202.5 ... 205.875: every screen pixel inside it is pure spot red.
    const QPoint inside = QPoint(204, 137) - scroll;
    ASSERT_TRUE(shown.rect().contains(inside));
    EXPECT_EQ(shown.pixelColor(inside), QColor(230, 20, 30));
    // Three pixels to the left, display x 201 falls on picture pixel 59 (201 / 3.375 = 59.6),
    // which is outside the spot.
    EXPECT_EQ(shown.pixelColor(inside + QPoint(-3, 0)), QColor(90, 100, 110));

    dialog.BtnRedEyeClick();
    // In brush mode, the move over the viewport gives an outline, and the Leave event clears it.
    dialog.ScrollBox->Move(QPoint(100, 80), false);
    const QRect outline = dialog.ScrollBox->State().Outline();
    EXPECT_FALSE(outline.isEmpty());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(Viewport(), &leave);
    EXPECT_TRUE(dialog.ScrollBox->State().Outline().isEmpty());
}

} // namespace
