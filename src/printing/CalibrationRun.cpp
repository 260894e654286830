/*
 * Snapshots the printer's device settings into an in-memory buffer before a calibration runs, and
 * loads them back when the guard goes out of scope. A normal return, a cancel and an exception
 * therefore all restore the settings.
 */
#include "printing/CalibrationRun.h"

#include "printing/PrinterSupport.h"

#include <QBuffer>

namespace {

class TPrinterRestore {
public:
    explicit TPrinterRestore(TPrinterSupport& support) : Support(support)
    {
        Saved.open(QIODevice::ReadWrite);
        Support.SaveDeviceSettings(Saved);
    }
    ~TPrinterRestore()
    {
        // Saving left the buffer position at its end; rewinding lets the loader read from the
        // start.
        Saved.seek(0);
        try {
            Support.LoadDeviceSettings(Saved);
        } catch (...) {
            // Nothing may leave a destructor; the loader warns itself.
        }
    }
    TPrinterRestore(const TPrinterRestore&) = delete;
    TPrinterRestore& operator=(const TPrinterRestore&) = delete;

private:
    TPrinterSupport& Support;
    QBuffer Saved;
};

} // namespace

std::optional<int> CalibrateWithPrinterRestored(TPrinterSupport& support,
                                                const std::function<std::optional<int>()>& run)
{
    TPrinterRestore restore(support);
    return run();
}
