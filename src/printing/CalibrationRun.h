#pragma once

#include <functional>
#include <optional>

class TPrinterSupport;

// Runs a calibration and puts the printer and its settings back as they
// were, however it ends (OK, cancelled, or raising). A printer that has
// gone meanwhile gives the default printer, with the warning of
// LoadDeviceSettings.
std::optional<int> CalibrateWithPrinterRestored(TPrinterSupport& support,
                                                const std::function<std::optional<int>()>& run);
