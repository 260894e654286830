#pragma once

#include "editor/Multicaster.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

class TFBElement;
class TFBPage;

// What the multicaster told one listener, in order: changed elements with
// their pages, shown views and page-structure notices. Element notices must
// come from the sender the test expects.
struct TNoticeLog {
    int Receiver = 0; // the listener's address on the caster
    std::vector<std::pair<TFBElement*, TFBPage*>> Changed;
    std::vector<int> Views;
    int PagesChanged = 0;

    void Listen(TMulticaster& caster, const void* expectedSender)
    {
        TMulticaster::TReceiver r;
        r.ElementChanged = [this, expectedSender](const void* sender, TFBElement* e, TFBPage* p) {
            EXPECT_EQ(sender, expectedSender);
            Changed.push_back({e, p});
        };
        r.ViewChanged = [this](const void*, int v) { Views.push_back(v); };
        r.PagesChanged = [this](const void*) { ++PagesChanged; };
        caster.Connect(&Receiver, r);
    }
};
