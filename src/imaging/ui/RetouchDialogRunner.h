#pragma once

class QWidget;

// Installs the retouch dialogs (filter dialogs and red-eye brush) as the
// runner the picture store uses; they are owned by `owner` (the main
// window) while shown.
void InstallRetouchDialogRunner(QWidget* owner);
