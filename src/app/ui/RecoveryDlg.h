#pragma once

#include "app/Autosave.h"
#include "i18n/ui/LocalizerForm.h"

#include <QDialog>

#include <vector>

class QListWidget;

enum class TRecoveryAnswer { Open, Discard, Later };

// The question at start about the recovery copies that crashed instances
// left. The main window asks through this interface so tests can answer.
class IRecoveryDialogs {
public:
    virtual ~IRecoveryDialogs() = default;
    // chosen: the copy that Open or Discard is about.
    virtual TRecoveryAnswer AskRecovery(QWidget* parent, const std::vector<TRecoveryCandidate>& copies,
                                        int& chosen) = 0;
};

class TQtRecoveryDialogs : public IRecoveryDialogs {
public:
    TRecoveryAnswer AskRecovery(QWidget* parent, const std::vector<TRecoveryCandidate>& copies,
                                int& chosen) override;
};

// The copies, newest first, each with its project, time and size; "Öffnen",
// "Verwerfen" and "Später" (also Escape).
class TRecoveryDlg : public QDialog, public TLocalizerForm {
    Q_OBJECT
public:
    TRecoveryDlg(QWidget* parent, const std::vector<TRecoveryCandidate>& copies);

    TRecoveryAnswer Answer() const { return FAnswer; }
    int Chosen() const;
    // The line the list shows for a copy.
    QString Describe(const TRecoveryCandidate& copy) const;

protected:
    void RegisterTexts() override;
    void AfterTranslate() override;

private:
    const std::vector<TRecoveryCandidate>& FCopies;
    QListWidget* lstKopien = nullptr;
    TRecoveryAnswer FAnswer = TRecoveryAnswer::Later;
};
