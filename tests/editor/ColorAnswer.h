#pragma once

// Answers the colour dialog for a test's lifetime; nullopt cancels it.

#include "base/Colors.h"
#include "model/ZadoveroColor.h"

#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

class TColorAnswer {
public:
    explicit TColorAnswer(std::optional<TColor> answer)
    {
        Previous = SetColorAsker([this, answer](TColor& color, QStringList&) {
            Asked.push_back(color);
            if (!answer)
                return false;
            color = *answer;
            return true;
        });
    }
    ~TColorAnswer() { SetColorAsker(std::move(Previous)); }
    TColorAnswer(const TColorAnswer&) = delete;
    TColorAnswer& operator=(const TColorAnswer&) = delete;

    // The colours the dialog started at, one per question.
    std::vector<TColor> Asked;

private:
    TColorAsker Previous;
};
