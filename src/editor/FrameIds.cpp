/*
 * Gives picture frames increasing numbers, held in two maps kept in step, and turns a number back
 * into a frame only after finding that frame in a document's page picture lists.
 */
#include "editor/FrameIds.h"

#include "model/ZadoveroDocument.h"

std::int64_t TFrameIdTable::IdOf(const TFBPictureElement* frame)
{
    if (!frame)
        return -1;
    if (auto it = FByFrame.find(frame); it != FByFrame.end())
        return it->second;
    const std::int64_t id = FNext++;
    FById.emplace(id, frame);
    FByFrame.emplace(frame, id);
    return id;
}

TFBPictureElement* TFrameIdTable::Find(const TFBDocument* document, std::int64_t id) const
{
    const auto it = FById.find(id);
    if (!document || it == FById.end())
        return nullptr;
    // A frame that is no longer in any page's picture list yields null, even while the map still
    // holds its number.
    for (int p = 0; p < document->Pages.Count(); ++p) {
        const TFBElementList& frames = document->Pages.Items(p)->Piclist;
        for (int i = 0; i < frames.Count(); ++i)
            if (frames.Items(i) == it->second)
                return static_cast<TFBPictureElement*>(frames.Items(i));
    }
    return nullptr;
}

void TFrameIdTable::Forget()
{
    // Numbers are never reused, so an old drag cannot name a new frame.
    FById.clear();
    FByFrame.clear();
}

TFrameIdTable& ProcessFrameIds()
{
    static TFrameIdTable table;
    return table;
}
