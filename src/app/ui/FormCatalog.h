#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class TFBDocument;
class TKalenderTageListe;
class TMulticaster;
class TPrinterSupport;

// What the windows are opened on when they are opened only to be looked
// at: no printer, empty lists, a page of their own.
struct TFormStandIns {
    TFormStandIns();
    ~TFormStandIns();
    TFormStandIns(const TFormStandIns&) = delete;
    TFormStandIns& operator=(const TFormStandIns&) = delete;

    std::unique_ptr<TPrinterSupport> Printer;
    std::unique_ptr<TKalenderTageListe> Feiertage;
    std::unique_ptr<TKalenderTageListe> Geburtstage;
    std::unique_ptr<TMulticaster> Caster;
    std::unique_ptr<QWidget> Page;
};

// Every window of the program that translates itself. The language checks
// open each one in every language and collect their texts, so a new
// dialog joins this list.
struct TFormEntry {
    QString FormClass;
    std::function<std::unique_ptr<QWidget>(TFormStandIns&)> Create;
};
const std::vector<TFormEntry>& FormCatalog();
