#pragma once

// Writing the spreads of a project as PNG pictures, for sharing pages or
// checking them before printing, and to see the page drawing work without
// a window.

#include <QString>
#include <QStringList>

#include <functional>

class TFBDocument;

constexpr int kExportDefaultDpi = 150;
constexpr int kExportMinDpi = 10;
constexpr int kExportMaxDpi = 1200;

// The file name of spread index (0-based) out of count: the number in
// spread order, zero-padded to the width of count (at least two digits),
// then the spread's name with characters that file systems refuse replaced
// by '_'.
QString ExportFileName(int index, int count, const QString& spreadName);

// One PNG per spread into outDir (made when missing): the spread's existing
// pages side by side, with their page colours and full-quality pictures,
// without the outlines of empty frames. Returns the paths written, in
// spread order. Raises Exception for a resolution outside
// kExportMinDpi..kExportMaxDpi, a folder that cannot be made, a picture too
// large to hold or a file that cannot be written.
//
// progress is told before each spread is drawn: its position among the
// spreads (0-based) and their count. Returning false stops the export
// there; the files written so far stay. Each file is written under a
// temporary name and put in place when complete, so a failed or stopped
// write leaves no half picture and an older file of that name intact.
using TExportProgress = std::function<bool(int spread, int count)>;
QStringList ExportSpreadsAsPng(TFBDocument& document, const QString& outDir, int dpi,
                               const TExportProgress& progress = {});
// The paths ExportSpreadsAsPng writes, in spread order.
QStringList ExportFilePaths(const TFBDocument& document, const QString& outDir);

// Loads a project for a command that runs without a window. False, with
// the message for the user, when the file is missing or cannot be read.
bool LoadProjectForExport(const QString& projectFile, TFBDocument& document, QString& message);

// Loads the project and exports it. Needs the process-wide services (texts
// of spread names and calendars). Returns the exit status: 0 on success,
// 1 when the project is missing or cannot be read, 2 when the export
// fails; message receives what to tell the user.
int ExportProjectAsPng(const QString& projectFile, const QString& outDir, int dpi,
                       QString& message);
