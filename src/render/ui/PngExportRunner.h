#pragma once

// The main window's "Seiten als Bilder exportieren...": the spreads of the
// open document (unsaved changes included) as PNG pictures into a folder.

#include "render/PageExport.h"

class QWidget;

// Asks once before replacing files of the same names (No writes nothing),
// then writes the spreads with a progress window on this thread (the
// picture store is used from it only) that handles events between spreads
// and whose Cancel stops before the next spread. progress replaces the
// window (tests). Raises what the export raises; the files written so far
// stay. False when the user declined or cancelled.
bool RunPngExport(QWidget* owner, TFBDocument& document, const QString& folder, int dpi,
                  const TExportProgress& progress = {});

// The resolution last used, or the default.
int StoredExportDpi();
QString StoredExportFolder();
void StoreExportChoice(const QString& folder, int dpi);
