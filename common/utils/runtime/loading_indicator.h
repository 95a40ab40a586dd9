#pragma once

// The modal "loading" overlay that long calls (the HTTP client, some controllers) show around their
// work. The routing layer registers its overlay in the ServiceRegistry at start-up; until then, and
// in tests that register none, nothing is shown.
class LoadingIndicator {
public:
    virtual ~LoadingIndicator() = default;
    virtual void showLoading() = 0;
    virtual void hideLoading() = 0;

    // The registered indicator, or nullptr.
    static LoadingIndicator* current();
};
