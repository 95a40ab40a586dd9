#pragma once

// What the settings need of the theme: a way to make the views that depend on it rebuild. The theme
// registers itself under this type in the ServiceRegistry.
class ThemeNotifier {
public:
    virtual ~ThemeNotifier() = default;
    virtual void notifyListeners() = 0;
};
