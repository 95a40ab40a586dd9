#pragma once

// The chat room's message list as the room controller scrolls it. The list is shown reversed:
// offset 0 is the newest end, view index 0 a spacer and view index i (1 <= i <= n) the message at
// list position n - i. The chat room screen implements it over its list view.
class MessageScroller {
public:
    virtual ~MessageScroller() = default;

    // Whether the view is attached (it has a scroll position to move).
    virtual bool hasClients() const = 0;
    virtual void animateToOffset(double offset, int durationMs) = 0;
    virtual void jumpToOffset(double offset) = 0;
    // Animates to the oldest end.
    virtual void animateToMaxExtent(int durationMs) = 0;
    // Brings view index `index` into view, aligned at the end of the viewport.
    virtual void scrollToIndex(int index, int durationMs) = 0;
};
