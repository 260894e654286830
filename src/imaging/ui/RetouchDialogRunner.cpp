/*
 * Connects the retouch dialogs to SetRetouchDialogRunner. The installed lambda picks the dialog by
 * kind and shows it modally under the owner. Only on acceptance does it write the dialog's picture
 * back into the caller's image and return true; a cancel or an unknown kind returns false and
 * leaves the image unchanged.
 */
#include "imaging/ui/RetouchDialogRunner.h"

#include "imaging/RetouchDialogs.h"
#include "imaging/ui/DlgFilter.h"
#include "imaging/ui/DlgRoteAugen.h"

#include <QPointer>

namespace {

bool RunFilterDialog(TDlgFilter& dialog, QImage& picture, int angle)
{
    dialog.SetPicture(picture, angle);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    picture = dialog.Picture();
    return true;
}

} // namespace

void InstallRetouchDialogRunner(QWidget* owner)
{
    // The QPointer turns null once the owner is destroyed, so a later call gets a parentless
    // dialog rather than a dangling parent.
    QPointer<QWidget> parent(owner);
    SetRetouchDialogRunner([parent](TRetouchDialog kind, QImage& picture, int angle) {
        switch (kind) {
        case TRetouchDialog::HKIG: {
            TDlgFilterHKIG dialog(parent.data());
            return RunFilterDialog(dialog, picture, angle);
        }
        case TRetouchDialog::HSL: {
            TDlgFilterHSL dialog(parent.data());
            return RunFilterDialog(dialog, picture, angle);
        }
        case TRetouchDialog::SWCol: {
            TDlgFilterSWCol dialog(parent.data());
            return RunFilterDialog(dialog, picture, angle);
        }
        // The red-eye dialog receives no angle, only the picture.
        case TRetouchDialog::RoteAugen: {
            TDlgRoteAugen dialog(parent.data());
            dialog.SetPicture(picture);
            if (dialog.exec() != QDialog::Accepted)
                return false;
            picture = dialog.Picture();
            return true;
        }
        }
        return false;
    });
}
