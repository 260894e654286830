#pragma once

// The settings a printer was last used with, kept per product in the
// settings store ("DeviceMode") and inside the printer stream of the
// calibration. The record is ours, not a driver's: it survives driver
// updates and is read back as untrusted bytes.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

struct TDeviceSettings {
    QString Printer;      // destination name as listed ("queue" or "queue/instance")
    QString MakeAndModel; // of that destination when the record was made
    QString Media;        // the print server's medium name ("iso_a4_210x297mm", "Custom.101.6x152.4mm")
    QString PaperName;    // the paper as the user sees it ("KT 101,60 x 152,40")
    int PaperCode = 0;    // paper number it was chosen by, 0 when chosen by size
    int PaperWidth = 0;   // hundredths of a millimetre, portrait
    int PaperLength = 0;
    bool Borderless = false;
    int Orientation = 0; // 0 portrait, 1 landscape
    bool Color = true;
    int Duplex = 0; // 0 one-sided, 1 long edge, 2 short edge
    int Dpi = 0;    // 0: the destination's default
    int Copies = 1;
    // Further job options the destination listed as supported, name and
    // value ("media-type", "media-source", "print-quality").
    QList<QPair<QString, QString>> Options;

    bool operator==(const TDeviceSettings&) const = default;
    QString Option(const QString& name) const;
    // Replaces the option; an empty value removes it.
    void SetOption(const QString& name, const QString& value);
};

// Limits a record must keep; anything beyond them is refused on reading.
constexpr int kDeviceSettingsVersion = 1;
constexpr int kMaxSettingsText = 1024;
constexpr int kMaxSettingsOptions = 64;
constexpr int kMaxPaperHundredths = 200000; // 2 m
constexpr int kMaxPrintDpi = 9600;
constexpr int kMaxPrintCopies = 1000;

QByteArray EncodeDeviceSettings(const TDeviceSettings& settings);
// Raises Exception for anything but one complete record of a known version
// within the limits, with no bytes left over.
TDeviceSettings DecodeDeviceSettings(const QByteArray& bytes);
