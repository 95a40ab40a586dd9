#pragma once

// The modal "loading" overlay that long calls (the HTTP client, the route table, some controllers)
// show around their work. The widget kit registers its overlay in the ServiceRegistry at start-up;
// until then, and in tests that register none, nothing is shown.
class LoadingIndicator {
public:
    virtual ~LoadingIndicator() = default;
    virtual void showLoading() = 0;
    virtual void hideLoading() = 0;
    // Whether the overlay is up; an indicator that cannot tell says no.
    virtual bool isShowing() const { return false; }

    // The registered indicator, or nullptr.
    static LoadingIndicator* current();
};
