#pragma once

// Draws document content into a draw context: whole spreads, single pages
// or single picture frames. The editing view, the page strip, the preview
// and the print engine all come through here and differ only in the
// context, its mapping and two switches:
//   quality 0: pictures from the full decoded bitmap; 1: from the store's
//     thumbnail; any other value: no picture content (borders still show);
//   printing: no page rectangle and no outline of empty frames.

#include "graphics/BitmapDrawContext.h"
#include "graphics/Transformation.h"

#include <memory>
#include <unordered_map>

class TDrawContext;
class TFBDocument;
class TFBPage;
class TFBPictureElement;
class TFBTextElement;
class TRTFDrawer;

class TDocumentDrawer {
public:
    TDocumentDrawer();
    ~TDocumentDrawer();
    TDocumentDrawer(const TDocumentDrawer&) = delete;
    TDocumentDrawer& operator=(const TDocumentDrawer&) = delete;

    // Spread i of the document at the context's current origin: in book
    // mode with its grey background and drop shadow, then each page that
    // exists.
    void DrawSpread(TFBDocument& document, TDrawContext& context, int quality, int spreadIndex);
    // The page at the context's current origin, clipped to the page: its
    // colour (unless printing), then frames, calendars, and texts and
    // cliparts, each list from first (lowest) to last.
    void DrawPage(TFBPage& page, TDrawContext& context, bool printing, int quality);
    // A frame with a picture draws itself; an empty one is outlined in
    // silver unless printing.
    void DrawPictureElement(TFBPictureElement& element, TDrawContext& context, bool printing,
                            int quality);
    // Shadow, picture (clipped to the frame's shape) and border of a frame
    // that holds a picture; nothing for an empty frame.
    void DrawPicture(TFBPictureElement& element, TDrawContext& context, int quality);
    // Makes the frame's shape the context's current path (page
    // coordinates). The same outline serves clipping, the empty-frame
    // outline and hit tests.
    void FramePath(const TFBPictureElement& element, TDrawContext& context);
    // The part of the picture the frame shows, in pixels of the full bitmap
    // (quality 0) or of the thumbnail (any other quality).
    TRect SourceRect(const TFBPictureElement& element, int quality);
    // The frame's border; on a linked picture meeting the spine the side
    // along the spine stays open.
    void DrawBorder(const TFBPictureElement& element, TDrawContext& context);

    // The element's text read and laid out for its width. Reading and
    // measuring cost more than drawing, so the result is kept per element
    // for as long as its RTF stays what it was (a new width only breaks
    // the lines again). Valid until the next call.
    TRTFDrawer& LaidOutText(const TFBTextElement& element);
    // Forgets every kept layout.
    void ClearTextLayouts();
    int TextLayoutCount() const { return int(FTexts.size()); }

    // Each frame's picture as last sampled into a bitmap context, so that
    // repaints at an unchanged mapping copy pixels (see TSampledPicture,
    // whose key makes every change of picture, frame or mapping sample
    // anew). The samples kept stay within twice the target bitmap's bytes
    // (MinSampleBudget at least): what one view shows and a little more.
    // The least recently drawn frames go first.
    static constexpr std::size_t MinSampleBudget = std::size_t(8) << 20;
    void ClearPictureSamples();
    std::size_t PictureSampleBytes() const { return FSampleBytes; }

private:
    struct TTextLayout;
    struct TFrameSamples {
        TSampledPicture Samples;
        std::uint64_t LastUse = 0;
    };
    void KeepWithinBudget(const TFBPictureElement* drawn, std::size_t budget);
    void DrawFramePicture(TFBPictureElement& element, TDrawContext& context, int quality, bool keepSamples);

    std::unordered_map<const TFBTextElement*, std::unique_ptr<TTextLayout>> FTexts;
    std::unordered_map<const TFBPictureElement*, TFrameSamples> FSamples;
    std::size_t FSampleBytes = 0;
    std::uint64_t FUses = 0;
};

// The process-wide drawer, made on first use.
TDocumentDrawer& GetDocumentDrawer();
