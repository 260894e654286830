#pragma once

#include <QString>
#include <QStringList>

class IPrintJob;
class TDrawContext;
class TPrinterSupport;
class TTransformation;

// The texts printed on the calibration sheet (translated by the caller).
struct TCalibrationTexts {
    QString Druckerjustage = QStringLiteral("Druckerjustage");
    QString Hinweis1 = QStringLiteral(
        "Bogen in dieser Druckrichtung erneut in den Drucker einlegen und dann ein 2. Mal auf "
        "dieses Blatt drucken");
    QString Hinweis2 = QStringLiteral(
        "W\u00e4hlen Sie die Zahl, deren vertikaler schwarzer Balken am n\u00e4chsten die rote "
        "Linie ber\u00fchrt");
};

// Sheet millimetres (an A4 sheet laid landscape, x along the long side) to
// the job's device pixels: sheet (x, y) lands at paper (210 - y, x), so x
// runs down the portrait page and x = 148.5 lies where a book is folded.
// The turn is the opposite of the book spreads' because the sheet is fed
// again for the second pass.
void SetupCalibrationMapping(TTransformation& t, const IPrintJob& job);

// One pass of the sheet in sheet millimetres: pass 1 (normal printing) the
// scale of 50 ticks 0.1 mm apart, pass 2 (borderless) the red line at the
// middle. Other passes draw nothing.
void DrawCalibrationPass(TDrawContext& context, int pass,
                         const TCalibrationTexts& texts = TCalibrationTexts());

// Prints one pass as a job of its own on the selected printer; raises
// when the printer does not take it, and then nothing was submitted.
void PrintCalibrationPass(TPrinterSupport& support, int pass, const QString& title,
                          const TCalibrationTexts& texts = TCalibrationTexts());

// The words of text in lines of at most maxChars characters; a word longer
// than that gets a line of its own, so every line holds at least one word.
QStringList WrapToLength(const QString& text, int maxChars);
