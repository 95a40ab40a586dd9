#pragma once

// The home screen's ledger list as the chat controller scrolls it to the next ledger with unread
// messages. The home screen sets it when it starts.
class FamilyListScroller {
public:
    virtual ~FamilyListScroller() = default;

    // Scrolls so that the row of the ledger at `index` begins the visible area.
    virtual void scrollToIndex(int index) = 0;
};
