#pragma once

#include <cstdint>
#include <unordered_map>

class TFBDocument;
class TFBPictureElement;

// Numbers that stand for picture frames inside this run of the program, so
// that a frame dragged out of the page strip or the spread view travels as
// a number ("VQPic") and never as an address. A number is looked up here
// and the frame is checked to still live in the document; every structure
// change forgets all numbers, so a frame freed after its number was handed
// out is never found, not even when a new frame takes its address.
class TFrameIdTable {
public:
    // The frame's number, made on first use (again after Forget).
    std::int64_t IdOf(const TFBPictureElement* frame);
    // The frame under the number when it is still a frame of the document;
    // none otherwise.
    TFBPictureElement* Find(const TFBDocument* document, std::int64_t id) const;
    // Called before pages or elements are freed: every number handed out
    // so far is dead from now on.
    void Forget();

private:
    std::unordered_map<std::int64_t, const TFBPictureElement*> FById;
    std::unordered_map<const TFBPictureElement*, std::int64_t> FByFrame;
    std::int64_t FNext = 1;
};

// The table the spread view and the page strip share. It holds only
// addresses and numbers, no user data.
TFrameIdTable& ProcessFrameIds();
