#pragma once

#include "graphics/Transformation.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class IPrintJob;
class IPrintUi;
class TDrawContext;
class TFBDocument;
class TFBElement;
class TFBPage;
class TPrinterDrawContext;
class TPrinterSupport;

// The shift of the fold for borderless books before any calibration.
constexpr float kDefaultFoldShift = -1.2f;
// Stored shifts beyond this are not believed.
constexpr float kMaxFoldShift = 10.0f;

// "Druckeinstellung\<product name>"; empty for print setting 0.
QString PrintSettingKey(int printSetting);
// A printer name as a part of a settings key: '%', '\' and '/' would be
// read as key separators and are percent-encoded ("Foto/2" -> "Foto%2F2").
QString PrinterKeyName(const QString& printer);
// The fold shift stored for a product key and printer; the fallback (when
// itself believable, else the default) when missing, not a number or beyond
// +-10 mm.
float StoredShift(const QString& settingsKey, const QString& printer,
                  float fallback = kDefaultFoldShift);
void StoreShift(const QString& settingsKey, const QString& printer, float shift);

// The page's own colour over the page rectangle (nothing for white):
// the document drawer leaves it out when printing.
void FillPageColour(TDrawContext& context, const TFBPage& page, float width, float height);

// How a print command ended.
enum class TPrintResult { Printed, NothingToPrint, DialogCancelled, Cancelled, Failed };

// The print command for one document: checks there is something to print,
// sets up the printer from the product and the stored settings, runs the
// print dialog and prints the chosen pages, single pages straight or book
// spreads two to a sheet turned by 90 degrees.
class TZadoveroPrinter {
public:
    TZadoveroPrinter(TFBDocument& document, TPrinterSupport& support, IPrintUi& ui);
    ~TZadoveroPrinter();

    TFBDocument& Document;
    float RandlosverschiebungY = kDefaultFoldShift;
    int FromPage = 0;
    int ToPage = 0;
    int CopyLoops = 1;
    std::vector<bool> SelectedPages;
    // Makes the job; by default the printer support's. Tests draw on
    // pictures instead.
    std::function<std::unique_ptr<IPrintJob>(const QString& title)> JobFactory;
    // The program's title, from which the job title is made.
    QString ApplicationTitle = QStringLiteral("Lumarbo");

    TPrintResult Print();
    // One job over FromPage..ToPage (single pages) or SelectedPages
    // (spreads), CopyLoops times. Errors are shown, not raised.
    TPrintResult PrintJob();
    void PrintSinglePages(IPrintJob& job);
    void PrintSpreads(IPrintJob& job);
    void DrawPrintPage(TFBPage& page, TPrinterDrawContext& context);
    void SetupPrintTransformation(TTransformation& t);
    void SetupPaper();
    void ForceBorderlessForPageColours();
    void LoadPrintSetting();
    void SavePrintSetting();
    QString BuildPrinterHint() const;
    int LastPrintablePage() const;
    // The sheets PrintJob would print in one pass.
    int CountSheets() const;
    // The job title: the application title without characters that print
    // queues and file names trip over.
    QString JobTitle() const;
    // The composition resolution divisor: the smallest d with dpi / d at
    // most 365.
    static int Reduction(int dpi);

private:
    bool StartSheet(IPrintJob& job);
    // Composes the elements below and including `upTo` inside bounds (page
    // millimetres) into an opaque bitmap and stretches it onto the sheet.
    void ComposeElement(TFBPage& page, TPrinterDrawContext& context, const TRectF& bounds,
                        const TFBElement* upTo);

    TPrinterSupport& Support;
    IPrintUi& Ui;
    IPrintJob* CurrentJob = nullptr;
    int SheetsStarted = 0;
    bool Cancelled = false;
};
